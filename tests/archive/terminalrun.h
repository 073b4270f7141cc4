// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

// What a person types once the terminal shows `prompt`.
struct TypedAnswer
{
    std::string prompt;
    std::string typed;
};

// A program run on a pseudo-terminal, its standard input, output and error
// all the terminal's.
struct TerminalRun
{
    // Everything the terminal showed, echoed input included.
    std::string screen;
    // The exit status, or -1 when a signal ended the program.
    int status = -1;
    // The signal that ended it, or 0.
    int signal = 0;
    // Whether the terminal echoed typing when each prompt showed, in the
    // answers' order; false for a prompt that never showed.
    std::vector<bool> echoAtPrompt;
    // Whether it echoes typing once the program ended.
    bool echoAfter = false;
};

// Runs `program` with `arguments` on a new pseudo-terminal and types each
// answer, in order, once its prompt shows; waits at most 20 seconds in all.
TerminalRun runOnTerminal(const std::string &program, const std::vector<std::string> &arguments,
                          const std::vector<TypedAnswer> &answers);
