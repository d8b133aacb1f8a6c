#pragma once
// The GTK 3 + WebKitGTK backend of the toolkit layer. It maps each call of the shell onto
// GTK and reports GTK's events to the shell object; every decision stays with the shell.
// Main thread only.
#include "shell/toolkit.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <vector>

namespace vyn::shell::gtk {

class GtkShellWindow;

class GtkToolkit final : public Toolkit {
  public:
    // GTK must have been initialised on a display (see display_check.hpp).
    GtkToolkit();
    GtkToolkit(const GtkToolkit&) = delete;
    GtkToolkit& operator=(const GtkToolkit&) = delete;
    ~GtkToolkit() override;

    // --- The application (gtk_application.cpp)
    void setRegularActivationPolicy() override;
    void setDelegate(VYNApp& shell) override;
    void setMainMenu(const MainMenu& menu) override { mainMenu_ = menu; }
    void run() override;
    void activate() override;
    std::shared_ptr<Window> keyWindow() override;
    void terminate() override { quit(); }
    void performOnMainThread(std::function<void()> work) override;
    void runAfter(std::chrono::milliseconds delay, std::function<void()> work) override;

    // --- Other running copies (gtk_single_instance.cpp)
    std::optional<std::string> bundleIdentifier() override;
    int processIdentifier() override;
    std::vector<std::unique_ptr<RunningApplication>>
    runningApplications(const std::string& bundleIdentifier) override;

    // --- Windows and screens (gtk_toolkit.cpp)
    std::shared_ptr<Window> makeWindow(const WindowSettings& window,
                                       const WebViewSettings& webView) override;
    bool yAxisPointsUp() const override { return false; }
    std::vector<Rect> screenFrames() override;
    std::vector<Rect> screenWorkAreas() override;

    // --- Dialogs (gtk_alerts.cpp, gtk_file_chooser.cpp, gtk_about.cpp)
    AlertOutcome runModalAlert(const AlertSpec& alert) override;
    void beginModalAlert(const AlertSpec& alert, std::function<void(AlertOutcome)> done) override;
    void beginAlertSheet(const AlertSpec& alert, Window& parent,
                         std::function<void(AlertOutcome)> done) override;
    void beginOpenPanelSheet(const OpenPanelSpec& panel, Window& parent,
                             std::function<void(ChosenFiles)> done) override;
    void beginModalSavePanel(const SavePanelSpec& panel,
                             std::function<void(ChosenDestination)> done) override;
    void beginSavePanelSheet(const SavePanelSpec& panel, Window& parent,
                             std::function<void(ChosenDestination)> done) override;
    void showAboutPanel(const AboutPanel& panel) override;

    // --- Start-up feedback, and the timer it needs (gtk_starting_window.cpp)
    void showStartingWindow(const StartingWindow& window) override;
    void closeStartingWindow() override;

    // --- The system (gtk_toolkit.cpp)
    void openURL(const std::string& url) override;
    std::optional<std::filesystem::path> downloadsDirectory() override;
    void removeItem(const std::filesystem::path& path) override;

    // --- For the backend's own files
    VYNApp* delegate() const { return delegate_; }
    const MainMenu& mainMenu() const { return mainMenu_; }
    // The shell's window for a GTK window; none for a window that is not one of them.
    std::shared_ptr<GtkShellWindow> shellWindow(GtkWindow* window) const;
    // The open windows of the shell that GTK still shows, in the order they were made.
    std::vector<std::shared_ptr<GtkShellWindow>> liveWindows() const;
    // A window has been closed and the shell has let go of it.
    void windowDidClose();
    void refreshWindowMenus();
    // Ends the application: the shell hears that it terminates, then the loop stops.
    void quit();
    // The print settings every print starts from; printing never changes them.
    GtkPrintSettings* sharedPrintSettings() const { return printSettings_; }
    GtkPageSetup* sharedPageSetup() const { return pageSetup_; }

  private:
    static void onActivate(GApplication* application, gpointer self);
    static void onShutdown(GApplication* application, gpointer self);
    void createApplication();
    void presentWindows();

    GtkApplication* application_ = nullptr;
    VYNApp* delegate_ = nullptr;
    MainMenu mainMenu_;
    bool launched_ = false;
    std::vector<std::weak_ptr<GtkShellWindow>> windows_;
    GtkPrintSettings* printSettings_ = nullptr;
    GtkPageSetup* pageSetup_ = nullptr;
    GtkWidget* startingWindow_ = nullptr;
    guint startingPulse_ = 0;
};

// The GTK window under a Window of the shell, when it is one of this backend's (the shell's
// windows and the lightweight wrappers of other GTK windows alike).
GtkWindow* nativeWindow(Window& window);

} // namespace vyn::shell::gtk
