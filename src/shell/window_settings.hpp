#pragma once
// How every window of the shell is built: the window, and the web view that is its whole
// content. Every window gets the same settings and a configuration of its own.
#include "shell/geometry.hpp"

#include <cstdint>
#include <string>

namespace vyn::shell {

// Window style bits with AppKit's values (NSWindowStyleMask...).
inline constexpr std::uint64_t kStyleTitled = 1u << 0;
inline constexpr std::uint64_t kStyleClosable = 1u << 1;
inline constexpr std::uint64_t kStyleMiniaturizable = 1u << 2;
inline constexpr std::uint64_t kStyleResizable = 1u << 3;

// The frame of the first window opened while no other is open is kept under this name,
// across launches too.
inline constexpr const char* kFrameAutosaveName = "VYNInvoiceMain";

// Each new window lies this far right of, and this far lower than, the last open one.
inline constexpr double kCascadeStep = 28;

struct WindowSettings {
    Size contentSize;
    std::uint64_t styleMask = 0;
    std::string title; // never replaced by the page's document title
    Size minSize;      // bounds the whole frame, title bar included
    bool allowsTabbing = false;
    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

struct UserScript {
    std::string source;
    bool atDocumentStart = true;
    bool forMainFrameOnly = false;
    friend bool operator==(const UserScript&, const UserScript&) = default;
};

struct WebViewSettings {
    Size frameSize;
    std::string scriptMessageHandlerName; // the shell receives the page's messages under it
    UserScript userScript;
    bool inspectable = false;       // the system's web inspector may attach
    bool followsWindowSize = false; // grows and shrinks with the window
    friend bool operator==(const WebViewSettings&, const WebViewSettings&) = default;
};

WindowSettings windowSettings(const std::string& appTitle);
WebViewSettings webViewSettings();

} // namespace vyn::shell
