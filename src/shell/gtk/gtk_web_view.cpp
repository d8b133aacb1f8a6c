#include "shell/gtk/gtk_web_view.hpp"

#include "shell/gtk/gtk_print.hpp"
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/vyn_app.hpp"

#include <boost/json/parse.hpp>

#include <algorithm>

namespace vyn::shell::gtk {
namespace {

constexpr const char* kWrapperKey = "vyn-shell-web-view";
// Sub-frame navigations that never report back (a frame whose load fails) must not pile up.
constexpr std::size_t kUndecidedLimit = 32;

PageValue pageValueOf(JSCValue* value) {
    if (value == nullptr) return nullptr;
    g_autofree char* json = jsc_value_to_json(value, 0);
    if (json == nullptr) return nullptr; // undefined, a function: nothing JSON can carry
    boost::system::error_code ec;
    PageValue parsed = boost::json::parse(json, ec);
    if (ec) return nullptr;
    return parsed;
}

} // namespace

GtkShellWebView::GtkShellWebView(GtkToolkit& toolkit, const WebViewSettings& settings)
    : toolkit_(toolkit), handlerName_(settings.scriptMessageHandlerName) {
    contentManager_ = webkit_user_content_manager_new();
    const UserScript& script = settings.userScript;
    g_autoptr(WebKitUserScript) userScript =
        webkit_user_script_new(script.source.c_str(),
                               script.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                       : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               script.atDocumentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                                      : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
                               nullptr, nullptr);
    webkit_user_content_manager_add_script(contentManager_, userScript);
    if (!handlerName_.empty()) {
        const std::string signal = "script-message-received::" + handlerName_;
        g_signal_connect(contentManager_, signal.c_str(), G_CALLBACK(onScriptMessage), this);
        handlerRegistered_ = webkit_user_content_manager_register_script_message_handler(
            contentManager_, handlerName_.c_str());
    }

    g_autoptr(WebKitSettings) webSettings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(webSettings, settings.inspectable);
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager",
                                         contentManager_, "settings", webSettings, nullptr));
    g_object_ref_sink(view_);
    g_object_set_data(G_OBJECT(view_), kWrapperKey, this);
    gtk_widget_set_size_request(GTK_WIDGET(view_), -1, -1);
    gtk_widget_set_hexpand(GTK_WIDGET(view_), settings.followsWindowSize);
    gtk_widget_set_vexpand(GTK_WIDGET(view_), settings.followsWindowSize);

    connectNavigationSignals(*this);
    connectPageRequestSignals(*this);
}

GtkShellWebView::~GtkShellWebView() {
    // Nothing of WebKit may reach this object once it is gone.
    g_signal_handlers_disconnect_by_data(contentManager_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_set_data(G_OBJECT(view_), kWrapperKey, nullptr);
    g_object_unref(view_);
    g_object_unref(contentManager_);
}

GtkShellWebView* GtkShellWebView::from(WebKitWebView* view) {
    if (view == nullptr) return nullptr;
    return static_cast<GtkShellWebView*>(g_object_get_data(G_OBJECT(view), kWrapperKey));
}

void GtkShellWebView::load(const std::string& url) {
    webkit_web_view_load_uri(view_, url.c_str());
}

void GtkShellWebView::reload() {
    // WebKit reloads only a page that has been committed. A view whose web process ended
    // while its first page was still on its way has none, and reloading it would leave the
    // window blank for good: the address it was opening is loaded again instead.
    WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
    const char* opening = webkit_web_view_get_uri(view_);
    if (webkit_back_forward_list_get_current_item(history) == nullptr && opening != nullptr &&
        *opening != '\0') {
        webkit_web_view_load_uri(view_, opening);
        return;
    }
    webkit_web_view_reload(view_);
}

Rect GtkShellWebView::bounds() const {
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(view_), &allocation);
    return Rect{{0, 0},
                {static_cast<double>(allocation.width), static_cast<double>(allocation.height)}};
}

std::shared_ptr<Window> GtkShellWebView::window() const {
    return window_.lock();
}

void GtkShellWebView::removeScriptMessageHandler(const std::string& name) {
    if (name == handlerName_ && handlerRegistered_) {
        webkit_user_content_manager_unregister_script_message_handler(contentManager_,
                                                                      name.c_str());
        handlerRegistered_ = false;
    }
}

void GtkShellWebView::print(const PrintJob& job) {
    printWebView(*this, job);
}

void GtkShellWebView::rememberUndecidedNavigation(const std::string& url) {
    undecided_.push_back(url);
    while (undecided_.size() > kUndecidedLimit)
        undecided_.pop_front();
}

bool GtkShellWebView::takeUndecidedNavigation(const std::string& url) {
    const auto found = std::find(undecided_.begin(), undecided_.end(), url);
    if (found == undecided_.end()) return false;
    undecided_.erase(found);
    return true;
}

void GtkShellWebView::onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                      gpointer self) {
    auto* webView = static_cast<GtkShellWebView*>(self);
    VYNApp* shell = webView->toolkit_.delegate();
    if (shell == nullptr) return;
    ScriptMessage message;
    message.body = pageValueOf(result ? webkit_javascript_result_get_js_value(result) : nullptr);
    message.webView = webView;
    shell->didReceiveScriptMessage(message);
}

} // namespace vyn::shell::gtk
