#pragma once
/* The native bridge between the launcher core and the native shell.
   Strings are NUL-terminated UTF-8, owned by the caller for the call's duration;
   the shell copies what it keeps. All but vynFailAndQuit run on the main thread. */
#ifdef __cplusplus
extern "C" {
#endif

/* Runs the native application with a first window on startURL; returns when its
   loop ends. If the shell ends the process itself, it calls vynWillQuit first. */
void vynRun(const char* startURL, const char* appTitle);
/* A modal alert: title as the main text, message as the informative text. */
void vynAlert(const char* title, const char* message);
/* Lets pauseMs milliseconds pass while the back-end starts, waitedMs after it was
   started. From one second on, a window says that the application is starting, until
   vynRun's first window or vynAlert replaces it. */
void vynStartupWait(const char* appTitle, unsigned waitedMs, unsigned pauseMs);
/* Brings the other running copy to the front. */
void vynActivateExisting(void);
/* May be called from any thread while vynRun runs: on the main thread, shows the alert
   as vynAlert does, then ends the application as Quit does. The shell copies both
   strings before it returns. */
void vynFailAndQuit(const char* title, const char* message);
/* Provided by the launcher core: called by the shell when the application ends. */
void vynWillQuit(void);

#ifdef __cplusplus
}
#endif
