// How the tests start a program of this build: directly, or through the emulator that a cross build's programs run in.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// A cross build tested on another machine names its emulator's command line,
// its words separated by spaces and the first a path; a native build names none.
#ifndef NOUGHTS_EMULATOR
#define NOUGHTS_EMULATOR ""
#endif

inline bool runs_under_emulator()
{
    return NOUGHTS_EMULATOR[0] != '\0';
}

// The words that run `program`, the emulator's first: fit for execve, whose
// first argument is then the emulator's path.
inline std::vector<std::string> program_command(const std::string& program)
{
    std::vector<std::string> words;
    std::istringstream emulator(NOUGHTS_EMULATOR);
    for (std::string word; emulator >> word;) {
        words.push_back(word);
    }
    words.push_back(program);
    return words;
}
