#pragma once
// The one owner of a duty.  A duty with a single answer is registered once
// by the object that answers it; a second registration is a wiring fault,
// and so is a duty nobody registered: RequireOwner reports it when the
// program starts, not when the duty is first called.
#include <stdexcept>
#include <string>

#include "platform/layer.h"

namespace korvantis::platform {

template <class Service>
class ServiceOwner {
public:
    explicit ServiceOwner(const char* name) : name_(name) {}
    ServiceOwner(const ServiceOwner&) = delete;
    ServiceOwner& operator=(const ServiceOwner&) = delete;

    void Register(Service& owner)
    {
        if (owner_ != nullptr)
            throw std::logic_error(std::string("two owners for the service \"") + name_ + "\"");
        owner_ = &owner;
    }
    bool Registered() const { return owner_ != nullptr; }
    const char* Name() const { return name_; }

    // The owner; only asked once every service has one.
    Service& operator*() const { return *owner_; }
    Service* operator->() const { return owner_; }

private:
    const char* name_;
    Service* owner_ = nullptr;
};

// Collects the names of services without an owner and fails with all of
// them at once.
class MissingOwners {
public:
    template <class Service>
    MissingOwners& Check(const ServiceOwner<Service>& s)
    {
        if (!s.Registered())
            missing_ += (missing_.empty() ? "" : ", ") + std::string("\"") + s.Name() + "\"";
        return *this;
    }
    // Throws std::logic_error naming every service checked that has no owner.
    void Fail(const char* registry) const
    {
        if (!missing_.empty())
            throw std::logic_error(std::string(registry) + ": no owner for " + missing_);
    }

private:
    std::string missing_;
};

}  // namespace korvantis::platform
