// The delegate of every download: where it goes, and what the user hears when it fails.
#import "shell/cocoa/cocoa_vyn_app_internal.h"

#import "shell/cocoa/cocoa_values.h"

namespace shell = vyn::shell;
namespace cocoa = vyn::cocoa;

@implementation VYNApp (DownloadDelegate)

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* destination))completionHandler {
    _shell->decideDownloadDestination(
        _toolkit->webViewFor([download webView]), cocoa::toOptionalString(suggestedFilename),
        [completionHandler](shell::ChosenDestination chosen) {
            completionHandler(chosen ? cocoa::toFileURL(*chosen) : nil);
        });
}

- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(NSData*)resumeData {
    static_assert(NSURLErrorCancelled == shell::kDownloadCancelledCode,
                  "the shell tells a cancelled download by the system's own code");
    shell::DownloadFailure failure;
    failure.code = [error code];
    failure.description = cocoa::toStdString([error localizedDescription]);
    _shell->downloadDidFail(failure);
}

@end
