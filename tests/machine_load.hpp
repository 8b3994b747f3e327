// When an upper bound of real time is held: only where the run asks for them, and only while the machine has room.
#pragma once

#include <sched.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string_view>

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

// A build daemon may be slow or busy in ways no load figure shows, and a
// package's build must not fail on time alone: an upper bound is held only
// where the run asks for it with NOUGHTS_TIME_BOUNDS=yes, as the project's
// own suite does (scripts/suite). Lower bounds, and every check of what is
// shown, hold everywhere.
struct UpperBounds {
    bool asked = false;
    MachineLoad load;
    bool hold() const { return asked && load.has_room(); }
};

UpperBounds upper_bounds()
{
    const char* asked = std::getenv("NOUGHTS_TIME_BOUNDS");
    return UpperBounds{asked != nullptr && std::string_view(asked) == "yes", machine_load()};
}

std::ostream& operator<<(std::ostream& out, const UpperBounds& bounds)
{
    if (!bounds.asked) {
        return out << "no upper bounds asked for (NOUGHTS_TIME_BOUNDS=yes asks)";
    }
    return out << bounds.load;
}

}  // namespace
