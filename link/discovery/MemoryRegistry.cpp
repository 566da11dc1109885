/*
 * Holds keys in a map from normalised path to values with lower-cased names, and records every
 * open attempt, every string query and the number of live keys. Keys share the state through a
 * shared_ptr, so a key handed out keeps it alive after its MemoryRegistry is gone.
 */
#include "link/discovery/MemoryRegistry.h"

#include <cctype>

namespace komba {

namespace {

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Canonical form of a path: lower case, no empty parts, parts joined by one backslash.
std::string Normal(const std::string& path) {
    std::string normal;
    size_t start = 0;
    // The `<=` takes the part after the last backslash; empty parts are skipped, so "A\\\\B\\"
    // becomes "a\\b".
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            if (!normal.empty()) normal += '\\';
            normal += Lower(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return normal;
}

std::string Join(const std::string& base, const std::string& path) {
    if (base.empty()) return path;
    // Only joined, not normalised, so recorded attempts and queries keep the caller's spelling;
    // lookups normalise.
    return base.back() == '\\' ? base + path : base + '\\' + path;
}

}  // namespace

// shared_from_this in Open needs this state owned by a shared_ptr, which the constructor ensures.
struct MemoryRegistry::State : std::enable_shared_from_this<MemoryRegistry::State> {
    std::map<std::string, std::map<std::string, std::string>> keys;  // normal path -> values
    int openKeys = 0;
    std::vector<std::string> openAttempts;
    std::vector<Query> queries;

    std::unique_ptr<RegistryKey> Open(const std::string& path);
};

class MemoryRegistry::Key : public RegistryKey {
public:
    Key(std::shared_ptr<State> state, std::string path)
        : state_(std::move(state)), path_(std::move(path)) {
        ++state_->openKeys;
    }
    ~Key() override { --state_->openKeys; }

    std::unique_ptr<RegistryKey> Open(const std::string& path) override {
        return state_->Open(Join(path_, path));
    }

    RegistryRead QueryString(const std::string& name, size_t bufferSize, std::string& value,
                             size_t& needed) override {
        state_->queries.push_back({path_, name, bufferSize});
        auto key = state_->keys.find(Normal(path_));
        if (key == state_->keys.end()) return RegistryRead::kFailed;
        auto it = key->second.find(Lower(name));
        if (it == key->second.end()) return RegistryRead::kFailed;
        // The count includes the terminator: a 5-character value needs 6, so a 5-byte buffer gets
        // kMoreData and `value` is left untouched.
        needed = it->second.size() + 1;
        if (needed > bufferSize) return RegistryRead::kMoreData;
        value = it->second;
        return RegistryRead::kOk;
    }

private:
    std::shared_ptr<State> state_;
    std::string path_;
};

std::unique_ptr<RegistryKey> MemoryRegistry::State::Open(const std::string& path) {
    openAttempts.push_back(path);
    // A missing key still appears in the open attempts.
    if (keys.count(Normal(path)) == 0) return nullptr;
    return std::make_unique<Key>(shared_from_this(), path);
}

MemoryRegistry::MemoryRegistry() : state_(std::make_shared<State>()) {}

MemoryRegistry::~MemoryRegistry() = default;

void MemoryRegistry::AddKey(const std::string& path) {
    std::string normal = Normal(path);
    // Every key above it exists too, as in the real registry.
    for (size_t end = normal.find('\\'); end != std::string::npos;
         end = normal.find('\\', end + 1)) {
        state_->keys[normal.substr(0, end)];
    }
    state_->keys[normal];
}

void MemoryRegistry::SetString(const std::string& path, const std::string& name,
                               const std::string& value) {
    AddKey(path);
    state_->keys[Normal(path)][Lower(name)] = value;
}

std::unique_ptr<RegistryKey> MemoryRegistry::OpenLocalMachine(const std::string& path) {
    return state_->Open(path);
}

int MemoryRegistry::OpenKeys() const { return state_->openKeys; }

const std::vector<std::string>& MemoryRegistry::OpenAttempts() const {
    return state_->openAttempts;
}

const std::vector<MemoryRegistry::Query>& MemoryRegistry::Queries() const {
    return state_->queries;
}

}  // namespace komba
