/*
 * Fills a ".partial" sibling of the target, then renames it into place; a failed write or rename
 * removes it.
 */
#include "support/whole_file_write.h"

#include <fstream>
#include <system_error>

bool WriteFileWhole(const std::filesystem::path& path,
                    const std::function<void(std::ostream&)>& write) {
    std::filesystem::path partial = path;
    partial += ".partial";
    std::error_code error;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        write(out);
        // Closing flushes what is still buffered, so a write error may show only after this.
        out.close();
        if (!out) {
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}
