// Other running copies: the process that owns the application's identifier on the session
// bus, and its activation through GApplication's own remote call. Which copy runs is
// decided by the public port; the bus only carries the activation.
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/mapping/app_identity.hpp"

#include <unistd.h>

namespace vyn::shell::gtk {
namespace {

// A copy that does not answer within this is treated as not running.
constexpr int kBusCallLimitMs = 2000;

GVariant* callBus(GDBusConnection* bus, const char* method, GVariant* parameters,
                  const GVariantType* reply) {
    // Any failure reads as no answer.
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, parameters, reply,
                                       G_DBUS_CALL_FLAGS_NONE, kBusCallLimitMs, nullptr, nullptr);
}

class GtkRunningApplication final : public RunningApplication {
  public:
    GtkRunningApplication(std::string identifier, int pid)
        : identifier_(std::move(identifier)), pid_(pid) {}

    int processIdentifier() const override { return pid_; }

    void reopen() override {
        // A launcher never becomes the primary copy itself: run, it registers, sends the
        // activation (with the start-up notification that lets the other copy's windows
        // take the focus), waits until the message has left and lets go of the bus again.
        // Registered by hand and only dropped, it would leave its registration behind. The
        // other copy takes an activation while it runs as its reopen (gtk_application.cpp).
        g_autoptr(GtkApplication) launcher =
            gtk_application_new(identifier_.c_str(), G_APPLICATION_IS_LAUNCHER);
        g_application_run(G_APPLICATION(launcher), 0, nullptr);
    }

  private:
    std::string identifier_;
    int pid_;
};

} // namespace

std::optional<std::string> GtkToolkit::bundleIdentifier() {
    return std::string(kApplicationId);
}

int GtkToolkit::processIdentifier() {
    return static_cast<int>(::getpid());
}

std::vector<std::unique_ptr<RunningApplication>>
GtkToolkit::runningApplications(const std::string& identifier) {
    std::vector<std::unique_ptr<RunningApplication>> running;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return running;
    g_autoptr(GVariant) owner = callBus(
        bus, "GetNameOwner", g_variant_new("(s)", identifier.c_str()), G_VARIANT_TYPE("(s)"));
    if (owner != nullptr) {
        const char* unique = nullptr;
        g_variant_get(owner, "(&s)", &unique);
        g_autoptr(GVariant) pid = callBus(bus, "GetConnectionUnixProcessID",
                                          g_variant_new("(s)", unique), G_VARIANT_TYPE("(u)"));
        if (pid != nullptr) {
            guint32 value = 0;
            g_variant_get(pid, "(u)", &value);
            running.push_back(
                std::make_unique<GtkRunningApplication>(identifier, static_cast<int>(value)));
        }
    }
    return running;
}

} // namespace vyn::shell::gtk
