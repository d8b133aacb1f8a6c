// Build tool: draws the application's scalable icon at one size of the hicolor theme.
//
//     vyn-render-icon ICON.svg SIZE OUT.png
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ICON.svg SIZE OUT.png\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[2]);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GdkPixbuf) icon = gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error);
    if (icon != nullptr && gdk_pixbuf_save(icon, argv[3], "png", &error, nullptr)) return 0;
    std::fprintf(stderr, "%s: %s\n", argv[0], error != nullptr ? error->message : "failed");
    return 1;
}
