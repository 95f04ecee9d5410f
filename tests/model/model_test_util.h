#pragma once

// Writing and reading configuration objects through the configuration file
// holder, and the checked-in fixtures.

#include "serialization.h"

#include <string>

namespace modeltest {

// The bytes that ConfFile::save_as writes for root.
std::string save_to_string(qvo::io::ISerializable *root);
// ConfFile::load of a file holding text into root.
void load_from_string(qvo::io::ISerializable *root, const std::string &text);
// The bytes of tests/model/fixtures/<name>.
std::string fixture(const std::string &name);

} // namespace modeltest
