#pragma once

#include <string>
#include <string_view>

namespace velmora::data {

// Case folding of UTF-8 text for searching: "ČAČAK" and "čačak" fold alike.
// ASCII takes a fast path; other letters go through Unicode case folding.
void appendFolded(std::string_view utf8, std::string &out);
std::string folded(std::string_view utf8);

// A looser fold for a search that found nothing: letters without their
// diacritics and Cyrillic as Latin, "dj" as "d", so that "djordjevic",
// "dordevic" and "ђорђевић" all fold as "Đorđević" does ("dordevic"), and
// "cacak" as "Čačak".
void appendLoose(std::string_view utf8, std::string &out);
std::string loose(std::string_view utf8);

} // namespace velmora::data
