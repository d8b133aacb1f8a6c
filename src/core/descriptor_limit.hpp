#pragma once

namespace vyn {
// Raises this process's soft limit on open descriptors to its hard limit. Every
// window, phone and back-end connection costs descriptors, and the soft limit can
// be as low as 256 (macOS). A failure leaves the limit as it was.
void raiseDescriptorLimit();
} // namespace vyn
