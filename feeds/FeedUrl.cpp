/*
 * Turns a URL the user gives into the URL of the feed's index, and extracts the host that messages
 * name. Both rely on SchemeLength, which accepts the scheme in any letter case.
 */
#include "feeds/FeedUrl.h"

#include <algorithm>
#include <cctype>

#include "feeds/FeedIndex.h"

namespace komba {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The length of "http://" or "https://" at the start, else 0.
size_t SchemeLength(const std::string& url) {
    const std::string lower = Lower(url.substr(0, 8));
    if (lower.rfind("http://", 0) == 0) return 7;
    if (lower.rfind("https://", 0) == 0) return 8;
    return 0;
}

}  // namespace

bool FeedIndexUrl(const std::string& given, std::string& indexUrl, std::string& why) {
    const size_t scheme = SchemeLength(given);
    if (scheme == 0) {
        why = "a feed's URL starts with http:// or https://";
        return false;
    }
    if (std::any_of(given.begin(), given.end(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
        })) {
        why = "a feed's URL holds no spaces or control characters";
        return false;
    }
    if (FeedHost(given).empty()) {
        why = "the URL names no host";
        return false;
    }
    // The query and fragment stay where they are; the folder's index goes
    // before them.
    const size_t end = given.find_first_of("?#", scheme);
    std::string path = given.substr(0, end);
    const std::string rest = end == std::string::npos ? "" : given.substr(end);
    const std::string lowerPath = Lower(path);
    if (lowerPath.size() < 5 || lowerPath.compare(lowerPath.size() - 5, 5, ".json") != 0) {
        if (path.find('/', scheme) == std::string::npos || path.back() != '/') path += '/';
        path += kFeedIndexName;
    }
    indexUrl = path + rest;
    return true;
}

std::string FeedHost(const std::string& url) {
    const size_t scheme = SchemeLength(url);
    if (scheme == 0) return "";
    const size_t end = url.find_first_of("/?#", scheme);
    std::string host = url.substr(scheme, end == std::string::npos ? std::string::npos : end - scheme);
    // Credentials in the URL are nobody's business in a message.
    const size_t at = host.rfind('@');
    if (at != std::string::npos) host.erase(0, at + 1);
    return host;
}

}  // namespace komba
