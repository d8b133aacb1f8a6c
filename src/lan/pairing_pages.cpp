#include "lan/pairing_pages.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

namespace vyn {

std::string pairingManifest(std::string_view token) {
    namespace json = boost::json;
    const auto icon = [](std::string_view src, std::string_view sizes) {
        json::object object;
        object["src"] = src;
        object["sizes"] = sizes;
        object["type"] = "image/png";
        return object;
    };
    json::object manifest;
    manifest["name"] = "VYN Invoice";
    manifest["short_name"] = "VYN Invoice";
    manifest["start_url"] = "/?pair=" + std::string(token);
    manifest["scope"] = "/";
    manifest["display"] = "standalone";
    manifest["background_color"] = "#082640";
    manifest["theme_color"] = "#082640";
    manifest["icons"] =
        json::array{icon("/img/icon-192.png", "192x192"), icon("/img/icon-512.png", "512x512")};
    return json::serialize(manifest);
}

std::string_view notPairedPage() {
    return R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>VYN Invoice</title>
<style>
body{margin:0;min-height:100vh;display:grid;place-items:center;padding:20px;font:15px/1.5 -apple-system,"Segoe UI",Roboto,sans-serif;background:#082640;color:#1d2330}
.b{background:#fff;border-radius:18px;padding:28px;max-width:420px;text-align:center}
h1{font-size:19px;color:#082640;margin:12px 0 8px}
p{color:#6b7385;margin:0}
</style>
</head>
<body>
<div class="b">
<img src="/img/icon-vyn-invoice.png" width="72" height="72" alt="">
<h1>Device not paired</h1>
<p>On the computer, open VYN Invoice → Settings → Phone access and scan the QR code with your phone camera.</p>
</div>
</body>
</html>
)";
}

std::string redirectPage(std::string_view location) {
    // The location is "/?pair=" and a token: nothing in it needs escaping in HTML.
    return "<a href=\"" + std::string(location) + "\">Found</a>.\n";
}

} // namespace vyn
