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
// text read into root as the reading reads any element of root's class,
// without the check that it is a whole document of the class: a fragment
// of atoms and null pointers alone (<BcMessage><chn>B</chn></BcMessage>)
// holds no section's content, by which ConfFile::load knows its documents.
// Throws where text does not parse.
void read_fragment(qvo::io::ISerializable *root, const std::string &text);
// The bytes of tests/model/fixtures/<name>.
std::string fixture(const std::string &name);

} // namespace modeltest
