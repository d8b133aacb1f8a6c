#include "lan/pairing_cookie.hpp"
#include "lan/pairing_decision.hpp"
#include "lan/pairing_pages.hpp"

#include <gtest/gtest.h>

namespace vyn {
namespace {

using namespace std::chrono;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr const char* kOtherToken = "fedcba9876543210fedcba9876543210";
constexpr const char* kOneOff = "0123456789abcdef0123456789abcdee";

system_clock::time_point at(year_month_day date, hours h, minutes m, seconds s) {
    return sys_days{date} + h + m + s;
}

TEST(PairingCookie, ExpiresOneCalendarYearLaterAsHttpDate) {
    struct Case {
        system_clock::time_point now;
        const char* expires;
    };
    const Case cases[] = {
        {at(2025y / March / 7, 9h, 5min, 2s), "Sat, 07 Mar 2026 09:05:02 GMT"},
        {at(2024y / February / 29, 23h, 59min, 59s), "Sat, 01 Mar 2025 23:59:59 GMT"},
        {at(2023y / February / 28, 0h, 0min, 0s), "Wed, 28 Feb 2024 00:00:00 GMT"},
        {at(2025y / December / 31, 23h, 59min, 59s) + 999ms, "Thu, 31 Dec 2026 23:59:59 GMT"},
        {at(1999y / January / 1, 12h, 0min, 0s), "Sat, 01 Jan 2000 12:00:00 GMT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(httpDate(oneYearLater(c.now)), c.expires);
}

TEST(PairingCookie, HeaderHasItsAttributesInOrder) {
    EXPECT_EQ(pairingCookie(kToken, at(2025y / March / 7, 9h, 5min, 2s)),
              "vyn_pair=0123456789abcdef0123456789abcdef; Path=/; "
              "Expires=Sat, 07 Mar 2026 09:05:02 GMT; HttpOnly; SameSite=Lax");
}

TEST(PairingCookie, ValuesAreFoundInEveryCookieHeader) {
    bhttp::request_header<> header;
    header.insert(bhttp::field::cookie, "a=1; vyn_pair=first;b=2");
    header.insert(bhttp::field::cookie, " vyn_pair=\"second\" ;vyn_pairx=no; xvyn_pair=no");
    header.insert(bhttp::field::cookie, "vyn_pair; =x; vyn_pair=");
    EXPECT_EQ(cookieValues(header, "vyn_pair"), (std::vector<std::string>{"first", "second", ""}));
    EXPECT_TRUE(cookieValues(bhttp::request_header<>{}, "vyn_pair").empty());
}

TEST(PairingDecision, FollowsTheGateOrder) {
    using A = PairingAction;
    struct Case {
        const char* name;
        PairingRequest request;
        bool enabled;
        PairingDecision expected;
    };
    const auto device = [](const char* path) {
        PairingRequest r;
        r.path = path;
        return r;
    };
    const auto with = [](PairingRequest r, auto member, const char* value) {
        r.*member = value;
        return r;
    };
    const auto cookie = [](PairingRequest r, const char* value) {
        r.pairingCookies.push_back(value);
        return r;
    };
    using R = PairingRequest;
    PairingRequest loopback = device("/__lan");
    loopback.fromLoopback = true;

    const Case cases[] = {
        {"loopback passes even when disabled", loopback, false, {A::PassOn}},
        {"disabled shuts out the pairing link",
         with(device("/pair"), &R::t, kToken),
         false,
         {A::NotAvailable}},
        {"disabled shuts out a paired device",
         cookie(device("/"), kToken),
         false,
         {A::NotAvailable}},
        {"pairing link", with(device("/pair"), &R::t, kToken), true, {A::PairAndRedirect, true}},
        {"pairing link with a valid cookie",
         cookie(with(device("/pair"), &R::t, kToken), kToken),
         true,
         {A::PairAndRedirect, true}},
        {"pairing link, one character off",
         with(device("/pair"), &R::t, kOneOff),
         true,
         {A::NotPaired}},
        {"pairing link, wrong token, paired by cookie",
         cookie(with(device("/pair"), &R::t, kOtherToken), kToken),
         true,
         {A::PassOn}},
        {"pairing link without t", device("/pair"), true, {A::NotPaired}},
        {"t elsewhere does not pair", with(device("/"), &R::t, kToken), true, {A::NotPaired}},
        {"cookie pairs without renewal", cookie(device("/api/x"), kToken), true, {A::PassOn}},
        {"any of several cookies",
         cookie(cookie(device("/"), kOtherToken), kToken),
         true,
         {A::PassOn}},
        {"old cookie after regeneration", cookie(device("/"), kOtherToken), true, {A::NotPaired}},
        {"cookie one character off", cookie(device("/"), kOneOff), true, {A::NotPaired}},
        {"pair query pairs and sets the cookie",
         with(device("/"), &R::pair, kToken),
         true,
         {A::PassOn, true}},
        {"pair query with a valid cookie sets none",
         cookie(with(device("/"), &R::pair, kToken), kToken),
         true,
         {A::PassOn}},
        {"pair query one character off",
         with(device("/"), &R::pair, kOneOff),
         true,
         {A::NotPaired}},
        {"manifest for a paired device",
         cookie(device("/manifest.json"), kToken),
         true,
         {A::Manifest}},
        {"manifest paired by query",
         with(device("/manifest.json"), &R::pair, kToken),
         true,
         {A::Manifest, true}},
        {"manifest for an unpaired device", device("/manifest.json"), true, {A::NotPaired}},
        {"launcher route for a paired device",
         cookie(device("/__lan"), kToken),
         true,
         {A::Forbidden}},
        {"launcher route paired by query",
         with(device("/__lan"), &R::pair, kToken),
         true,
         {A::Forbidden, true}},
        {"launcher route for an unpaired device", device("/__lan"), true, {A::Forbidden}},
        {"unknown launcher route", device("/__nothing"), true, {A::Forbidden}},
        {"ping for a paired device", cookie(device("/__ping"), kToken), true, {A::PassOn}},
        {"ping for an unpaired device", device("/__ping"), true, {A::NotPaired}},
        {"ping followed by a slash", cookie(device("/__ping/"), kToken), true, {A::Forbidden}},
        {"images for unpaired devices", device("/img/icon-192.png"), true, {A::PassOn}},
        {"images with .. segment", device("/img/../api/state"), true, {A::NotPaired}},
        {"images ending in ..", device("/img/.."), true, {A::NotPaired}},
        {"dots inside a name are no segment", device("/img/a..b.png"), true, {A::PassOn}},
        {"images for paired devices even with ..",
         cookie(device("/img/../x"), kToken),
         true,
         {A::PassOn}},
        {"img without trailing slash", device("/img"), true, {A::NotPaired}},
        {"unpaired start page", device("/"), true, {A::NotPaired}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decidePairing(c.request, c.enabled, kToken), c.expected) << c.name;
}

TEST(PairingPages, ManifestIsExactCompactJson) {
    EXPECT_EQ(pairingManifest(kToken),
              R"({"name":"VYN Invoice","short_name":"VYN Invoice",)"
              R"("start_url":"/?pair=0123456789abcdef0123456789abcdef","scope":"/",)"
              R"("display":"standalone","background_color":"#082640","theme_color":"#082640",)"
              R"("icons":[{"src":"/img/icon-192.png","sizes":"192x192","type":"image/png"},)"
              R"({"src":"/img/icon-512.png","sizes":"512x512","type":"image/png"}]})");
}

TEST(PairingPages, NotPairedPageTellsHowToPair) {
    const std::string_view page = notPairedPage();
    EXPECT_TRUE(page.starts_with("<!doctype html>"));
    for (const char* part :
         {"<meta charset=\"utf-8\">",
          "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">",
          "<title>VYN Invoice</title>",
          "<img src=\"/img/icon-vyn-invoice.png\" width=\"72\" height=\"72\" alt=\"\">",
          "<h1>Device not paired</h1>",
          "<p>On the computer, open VYN Invoice → Settings → Phone access and scan the QR code "
          "with your phone camera.</p>"})
        EXPECT_NE(page.find(part), std::string_view::npos) << part;
}

} // namespace
} // namespace vyn
