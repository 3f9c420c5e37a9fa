// A temporary folder removed at the end of the test.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace Testing {

// Creates a uniquely named folder under the system's temporary path and deletes it with everything
// in it when the object goes out of scope.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        _path = std::filesystem::temp_directory_path() /
                ("tumbler-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        // Takes the error code overload so that a failed removal doesn't throw out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    std::string Path() const { return _path.string(); }
    std::string File(const std::string& name) const { return (_path / name).string(); }
    void Write(const std::string& name, const std::string& text) const {
        auto p = _path / name;
        // Lets a name hold subfolders, such as "Data/a.json".
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

private:
    std::filesystem::path _path;
};

} // namespace Testing
