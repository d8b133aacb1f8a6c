// Printing a web view: a copy of the shared print settings, changed as the job says, and a
// print operation run as a sheet on the web view's window.
#import "shell/cocoa/cocoa_window.h"

#import "shell/cocoa/cocoa_values.h"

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
    // The shared settings keep what the user chose last (paper, orientation, scaling); this
    // job's own settings stay out of them.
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
                                 delegate:nil
                           didRunSelector:nullptr
                              contextInfo:nullptr];
}

} // namespace vyn::cocoa
