// The desktop browser of the web-view widget: a process of its own with
// GTK 3 and WebKitGTK 4.1, whose undecorated window is put inside the app's
// X11 window (reparented while hidden, then shown), so it moves with the app
// and never floats over other programs. The app talks to it over its
// standard input and output, one line a command:
//   load URL | reload | geometry X Y W H | show | hide | zoom F | quit
// and hears back lines starting "lmweb " (anything else on standard output
// is not ours). Standard input ending, or the app dying, ends it.
//
// Pages stay where the app put them: navigation leaves the origin of the
// address last loaded (or, for a shipped page, its folder) only to be
// refused and reported; new windows, pop-ups and downloads are refused too.
//
// Usage: lm-webview-helper --parent XID
//
// Limitations: X11 only (the window is reparented by id); one page a
// process. Dependencies: GTK 3, WebKitGTK 4.1, X11 and the engine's web
// origin rule.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/prctl.h>
#include <webkit2/webkit2.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/web_helper_protocol.h"
#include "engine/web_origin.h"

namespace {

struct Helper {
    Window parent = 0;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    std::string home;  // the address last loaded by the app
    engine::LineReader input;
    bool embedded = false;
    int x = 0, y = 0, w = 1, h = 1;
};

void reply(const std::string& line) {
    std::fputs(engine::protocolLine(engine::kHelperReplyPrefix + line).c_str(), stdout);
    std::fflush(stdout);
}

const char* requestUri(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
    auto* self = static_cast<Helper*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* nav = reinterpret_cast<WebKitNavigationPolicyDecision*>(decision);
        const std::string uri = requestUri(webkit_navigation_policy_decision_get_navigation_action(nav));
        if (uri == self->home || engine::mayNavigate(self->home, uri)) {
            webkit_policy_decision_use(decision);
        } else {
            reply(std::string("refused navigation ") + uri);
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        auto* nav = reinterpret_cast<WebKitNavigationPolicyDecision*>(decision);
        reply(std::string("refused new-window ") + requestUri(webkit_navigation_policy_decision_get_navigation_action(nav)));
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = reinterpret_cast<WebKitResponsePolicyDecision*>(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
            reply(std::string("refused download ") + (request ? webkit_uri_request_get_uri(request) : ""));
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;  // WebKit's own choice
}

GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    reply(std::string("refused popup ") + requestUri(action));
    return nullptr;
}

void onDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    reply(std::string("refused download ") + (request ? webkit_uri_request_get_uri(request) : ""));
    webkit_download_cancel(download);
}

// WebKitGTK shows a same-folder link marked as a download as a page; the
// page's own click on such a link is stopped and reported here instead.
constexpr const char* kRefuseDownloadLinks =
    "document.addEventListener('click', function (e) {"
    "  var a = e.target && e.target.closest ? e.target.closest('a[download]') : null;"
    "  if (!a) return;"
    "  e.preventDefault();"
    "  window.webkit.messageHandlers.lmweb.postMessage(a.href);"
    "}, true);";

void onDownloadLink(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* href = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    reply(std::string("refused download ") + (href ? href : ""));
    g_free(href);
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;  // no menu: it would offer to open links elsewhere and to save files
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) {
        const char* uri = webkit_web_view_get_uri(view);
        reply(std::string("loaded ") + (uri ? uri : ""));
    }
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    reply(std::string("load-failed ") + (uri ? uri : "") + " " + (error ? error->message : ""));
    return FALSE;  // WebKit shows its error page; a reload retries
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer) {
    reply("web-process-terminated");
}

gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer) {
    // The page has the keyboard once it is clicked; the app's back keys still mean back.
    if (event->keyval == GDK_KEY_Escape || event->keyval == GDK_KEY_BackSpace) {
        reply("key back");
        return TRUE;
    }
    return FALSE;
}

void applyGeometry(Helper& self) {
    if (!self.embedded) return;
    gtk_window_resize(GTK_WINDOW(self.window), self.w, self.h);
    gtk_window_move(GTK_WINDOW(self.window), self.x, self.y);
    gdk_window_move_resize(gtk_widget_get_window(self.window), self.x, self.y, self.w, self.h);
}

bool embed(Helper& self) {
    gtk_widget_realize(self.window);
    GdkWindow* gdkWindow = gtk_widget_get_window(self.window);
    GdkDisplay* display = gdk_window_get_display(gdkWindow);
    if (!GDK_IS_X11_DISPLAY(display)) return false;
    gdk_x11_display_error_trap_push(display);
    XReparentWindow(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(gdkWindow), self.parent, self.x, self.y);
    XSync(GDK_DISPLAY_XDISPLAY(display), False);
    if (gdk_x11_display_error_trap_pop(display) != 0) return false;
    self.embedded = true;
    applyGeometry(self);
    return true;
}

void command(Helper& self, const std::string& line) {
    const engine::HelperCommand c = engine::parseHelperCommand(line);
    using K = engine::HelperCommand::Kind;
    switch (c.kind) {
        case K::Load:
            self.home = c.url;
            webkit_web_view_load_uri(self.view, c.url.c_str());
            break;
        case K::Reload: webkit_web_view_reload(self.view); break;
        case K::Geometry:
            self.x = c.x, self.y = c.y, self.w = c.w, self.h = c.h;
            applyGeometry(self);
            break;
        case K::Show:
            gtk_widget_show_all(self.window);
            applyGeometry(self);
            reply("shown");
            break;
        case K::Hide: gtk_widget_hide(self.window); break;
        case K::Zoom: webkit_web_view_set_zoom_level(self.view, c.zoom); break;
        case K::Quit: gtk_main_quit(); break;
        case K::Unknown: break;  // the app never sends one; nothing to guess at
    }
}

gboolean onInput(GIOChannel*, GIOCondition condition, gpointer data) {
    auto* self = static_cast<Helper*>(data);
    if (condition & G_IO_IN) {
        char buffer[4096];
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n > 0) {
            self->input.feed(buffer, static_cast<size_t>(n));
            std::string line;
            while (self->input.next(line)) command(*self, line);
            return TRUE;
        }
    }
    gtk_main_quit();  // the app is gone or closed the pipe
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    // Ends with the app, however the app ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1) return 1;
    Helper self;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--parent") == 0) self.parent = static_cast<Window>(std::strtoul(argv[i + 1], nullptr, 0));
    if (!self.parent) {
        reply("failed no-parent");
        return 2;
    }
    // The app's window is an X11 one, so GTK must speak X11 too.
    setenv("GDK_BACKEND", "x11", 1);
    if (!gtk_init_check(&argc, &argv)) {
        reply("failed no-display");
        return 3;
    }

    WebKitWebContext* context = webkit_web_context_new_ephemeral();  // no cookies or storage left behind
    g_signal_connect(context, "download-started", G_CALLBACK(onDownload), &self);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "lmweb");
    g_signal_connect(content, "script-message-received::lmweb", G_CALLBACK(onDownloadLink), &self);
    webkit_user_content_manager_add_script(
        content, webkit_user_script_new(kRefuseDownloadLinks, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    self.view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(self.view);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(self.view, "decide-policy", G_CALLBACK(onDecidePolicy), &self);
    g_signal_connect(self.view, "create", G_CALLBACK(onCreate), &self);
    g_signal_connect(self.view, "context-menu", G_CALLBACK(onContextMenu), &self);
    g_signal_connect(self.view, "load-changed", G_CALLBACK(onLoadChanged), &self);
    g_signal_connect(self.view, "load-failed", G_CALLBACK(onLoadFailed), &self);
    g_signal_connect(self.view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), &self);

    self.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(self.window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(self.window), self.w, self.h);
    gtk_container_add(GTK_CONTAINER(self.window), GTK_WIDGET(self.view));
    g_signal_connect(self.window, "key-press-event", G_CALLBACK(onKey), &self);
    if (!embed(self)) {
        reply("failed reparent");
        return 4;
    }

    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, &self);
    reply("ready");
    gtk_main();
    g_io_channel_unref(in);
    return 0;
}
