// A machine as the shell sees it: an address to which commands go.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace murvo {

using Arguments = std::vector<std::string>;

inline constexpr const char* kLocalHost = "localhost";

/// An operation that fails appends the reason to `result`.
class Murvo_Shell_VM {
public:
    virtual ~Murvo_Shell_VM() = default;
    virtual std::unique_ptr<Murvo_Shell_VM> copy() const = 0;

    virtual bool add_shred(const Arguments& files, std::string& result) = 0;
    virtual bool remove_shred(const Arguments& ids, std::string& result) = 0;
    virtual bool remove_all(std::string& result) = 0;
    virtual bool remove_last(std::string& result) = 0;
    virtual bool replace_shred(const Arguments& id_and_file, std::string& result) = 0;
    virtual bool status(std::string& result) = 0;
    virtual bool kill(std::string& result) = 0;

    virtual std::string fullname() const = 0;
};

/// Each operation is one request of the command protocol. It succeeds when the request has gone out; a
/// refusal by the other side is printed, but is no failure here.
class Murvo_Shell_Network_VM final : public Murvo_Shell_VM {
public:
    Murvo_Shell_Network_VM(std::string host, int port) { init(std::move(host), port); }
    bool init(std::string host, int port);
    std::unique_ptr<Murvo_Shell_VM> copy() const override;

    bool add_shred(const Arguments& files, std::string& result) override;
    bool remove_shred(const Arguments& ids, std::string& result) override;
    bool remove_all(std::string& result) override;
    bool remove_last(std::string& result) override;
    bool replace_shred(const Arguments& id_and_file, std::string& result) override;
    bool status(std::string& result) override;
    bool kill(std::string& result) override;

    std::string fullname() const override;

private:
    bool request(const char* command, Arguments arguments, const char* failure, std::string& result);

    std::string host_;
    int port_;
};

}  // namespace murvo
