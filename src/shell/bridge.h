#pragma once
/* The native bridge between the launcher core and the native shell.
   Strings are NUL-terminated UTF-8, owned by the caller for the call's duration;
   the shell copies what it keeps. All but vynPerformOnMainThread and vynFailAndQuit run
   on the main thread. */
#ifdef __cplusplus
extern "C" {
#endif

/* Runs the native application while the back-end starts, and returns when its loop ends.
   No window shows for a quick start; from one second on, a window says that the
   application is starting. The first window opens on startURL once vynStartupReady has
   been called; vynFailAndQuit shows a failure instead and ends the application. If the
   shell ends the process itself, it calls vynWillQuit first. */
void vynRun(const char* startURL, const char* appTitle);
/* Inside vynRun: the back-end answers; the first window opens. */
void vynStartupReady(void);
/* From any thread, also before vynRun: work(context) runs on the main thread inside
   vynRun's loop, in the order handed over. Work that the loop can no longer run (it has
   ended) is dropped. */
void vynPerformOnMainThread(void (*work)(void* context), void* context);
/* Before vynRun only: a modal alert, title as the main text, message as the informative
   text; returns when it is dismissed. */
void vynAlert(const char* title, const char* message);
/* Brings the other running copy to the front, showing a window. */
void vynActivateExisting(void);
/* From any thread, while or before vynRun runs: on the main thread, the alert of vynAlert
   (returning at once), then the end of the application as Quit ends it. The shell copies
   both strings before it returns. */
void vynFailAndQuit(const char* title, const char* message);
/* Provided by the launcher core: called by the shell when the application ends. */
void vynWillQuit(void);

#ifdef __cplusplus
}
#endif
