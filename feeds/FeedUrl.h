#pragma once
// The address of a feed as the user gives it and as komba keeps it.
#include <string>

namespace komba {

// An http:// or https:// URL without spaces or control characters. A URL that
// does not end in ".json" names the feed's folder; its index is appended. False
// with the reason for any other.
bool FeedIndexUrl(const std::string& given, std::string& indexUrl, std::string& why);

// The host (and port) of a URL, as messages name the server: "club.example:8000".
std::string FeedHost(const std::string& url);

}  // namespace komba
