// How busy the machine is, for the upper bounds of real time that hold only where it has room.
#pragma once

#include <sched.h>

#include <fstream>
#include <ostream>

namespace {

// Whether the machine has room for the test: the load of the last minute
// below the processors it may run on. On a starved machine the game's timers
// and the harness's looks come late, so only a lower bound of real time holds.
struct MachineLoad {
    double last_minute = 0;
    int processors = 0;
    bool has_room() const { return last_minute < processors; }
};

MachineLoad machine_load()
{
    MachineLoad load;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    load.processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    std::ifstream("/proc/loadavg") >> load.last_minute;
    return load;
}

std::ostream& operator<<(std::ostream& out, const MachineLoad& load)
{
    return out << "a load of " << load.last_minute << " on " << load.processors << " processor"
               << (load.processors == 1 ? "" : "s");
}

}  // namespace
