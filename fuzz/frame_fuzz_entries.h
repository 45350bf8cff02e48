// Fuzz entries for the plug-in's outside text files: the prompt file reader and the
// configuration file reader. Shared by the libFuzzer targets and the test that replays their
// corpora; each answers 0 when the input was handled without breaking a rule it checks.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the bytes as a prompt file, with the system's code page and with a two-byte one; every
// text of the table must be at most 1024 bytes long and looked up without failing.
int FuzzPromptFile(const std::uint8_t* data, std::size_t size);

// Reads the bytes as a configuration file over the defaults, with the shipped main prompt table
// (folders the configuration may create go to a temporary home); the record's text fields must
// stay terminated and the pen and height tables within their bounds.
int FuzzConfigFile(const std::uint8_t* data, std::size_t size);
