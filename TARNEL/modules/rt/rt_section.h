#pragma once

// The sections of a terminal's responses in the order its window's tree lists
// them: received and transmitted subaddresses (one table for both, the tag's
// direction tells them apart), mode codes of subaddress 0 (and of 31 while the
// sets are not separate) and mode codes of subaddress 31.
enum class RtSection { Receive = 0, Transmit = 1, ModeCodes0 = 2, ModeCodes31 = 3 };

constexpr int kRtSectionCount = 4;
constexpr RtSection kRtSections[kRtSectionCount] = {RtSection::Receive, RtSection::Transmit, RtSection::ModeCodes0,
                                                    RtSection::ModeCodes31};

// A section's place in the tree's order.
constexpr int sectionIndex(RtSection section)
{
    return static_cast<int>(section);
}

// Receive and transmit hold subaddresses; the others mode commands.
constexpr bool isSubaddressSection(RtSection section)
{
    return section == RtSection::Receive || section == RtSection::Transmit;
}
