// Printing a web view: a copy of the shared print settings, changed as the job says, and a
// print operation run as a sheet on the web view's window.
#import "shell/cocoa/cocoa_window.h"

#import "shell/cocoa/cocoa_values.h"

// What the user chose in the print panel (printer, paper, orientation, scaling) becomes
// the application's shared print settings, so that the next print starts from it; the
// job's own pagination, centring and margins stay out of them.
@interface VYNPrintChoices : NSObject
+ (void)printOperationDidRun:(NSPrintOperation*)operation
                     success:(BOOL)success
                 contextInfo:(void*)contextInfo;
@end

@implementation VYNPrintChoices

+ (void)printOperationDidRun:(NSPrintOperation*)operation
                     success:(BOOL)success
                 contextInfo:(void*)contextInfo {
    // Cancelled in the panel: nothing was chosen to keep.
    if (!success) return;
    NSPrintInfo* shared = [NSPrintInfo sharedPrintInfo];
    NSPrintInfo* chosen = [[operation printInfo] copy];
    [chosen setHorizontalPagination:[shared horizontalPagination]];
    [chosen setVerticalPagination:[shared verticalPagination]];
    [chosen setVerticallyCentered:[shared isVerticallyCentered]];
    [chosen setRightMargin:[shared rightMargin]];
    [chosen setLeftMargin:[shared leftMargin]];
    [chosen setBottomMargin:[shared bottomMargin]];
    [chosen setTopMargin:[shared topMargin]];
    [NSPrintInfo setSharedPrintInfo:chosen];
}

@end

namespace vyn::cocoa {
namespace {

NSPrintingPaginationMode paginationFrom(shell::Pagination pagination) {
    switch (pagination) {
    case shell::Pagination::fit:
        return NSPrintingPaginationModeFit;
    case shell::Pagination::automatic:
        break;
    }
    return NSPrintingPaginationModeAutomatic;
}

} // namespace

void CocoaWebView::print(const shell::PrintJob& job) {
    // A copy: this job's own settings stay out of the shared ones, which the panel's choices
    // reach once the job has run (VYNPrintChoices).
    NSPrintInfo* printInfo = [[NSPrintInfo sharedPrintInfo] copy];
    [printInfo setHorizontalPagination:paginationFrom(job.horizontalPagination)];
    [printInfo setVerticalPagination:paginationFrom(job.verticalPagination)];
    [printInfo setVerticallyCentered:job.verticallyCentered ? YES : NO];
    [printInfo setRightMargin:job.margins.right];
    [printInfo setLeftMargin:job.margins.left];
    [printInfo setBottomMargin:job.margins.bottom];
    [printInfo setTopMargin:job.margins.top];

    NSPrintOperation* operation = [webView_ printOperationWithPrintInfo:printInfo];
    [operation setShowsPrintPanel:job.showsPrintPanel ? YES : NO];
    [operation setShowsProgressPanel:job.showsProgressPanel ? YES : NO];
    [operation setJobTitle:toNSString(job.jobTitle)];
    // WebKit's print view starts without a size; it must have the web view's before the
    // operation runs, or nothing is laid out on the pages.
    [[operation view] setFrame:toNSRect(job.viewFrame)];
    [operation runOperationModalForWindow:[webView_ window]
                                 delegate:[VYNPrintChoices class]
                           didRunSelector:@selector(printOperationDidRun:success:contextInfo:)
                              contextInfo:nullptr];
}

} // namespace vyn::cocoa
