#pragma once
// Who this application is to a Linux desktop: the identifier it registers on the session
// bus, names its desktop entry and icon after, and that a second copy looks for.
namespace vyn::shell::gtk {

inline constexpr const char* kApplicationId = "com.vynsoft.VYNInvoice";

} // namespace vyn::shell::gtk
