// SPDX-License-Identifier: Apache-2.0
#include "csvexport.h"

#include "callstore/callstore.h"
#include "callstore/csvrows.h"
#include "encoding/cp1252.h"
#include "outputfile/replacementfile.h"

#include <cstring>
#include <exception>

namespace {

// Writes the calls a query finds, in the query's order, as lines of a CSV file. exportCalls reads
// the store a page at a time, each page starting after the last call of the one before, and passes
// every line through one lambda that encodes and writes it. The commit is reached only after the
// last page and a good flush; a stop or an error returns earlier, with a message and the count of
// calls written.
constexpr int kExportPage = 5000;

std::string systemError(const std::filesystem::path &file, int code)
{
    return file.string() + ": " + std::strerror(code);
}

} // namespace

ExportResult exportCalls(const std::filesystem::path &store, calls::CallQuery query,
                         CsvEncoding encoding, const std::filesystem::path &file,
                         const std::atomic<bool> &stop)
{
    ExportResult result;
    outputfile::ReplacementFile out(file);
    const auto line = [&](const std::string &text) {
        const std::string bytes =
            (encoding == CsvEncoding::Windows1252 ? cp1252::fromUtf8(text) : text) + "\r\n";
        return out.write(bytes);
    };
    try {
        const calls::CallStore calls(store, calls::CallStore::OpenMode::ReadOnly);
        if (const int code = out.open())
            return {0, systemError(file, code)};
        if (const int code = line(calls::kCallsCsvHeader))
            return {0, systemError(file, code)};
        // The export covers the whole list from its top, whatever page key and limit the caller's
        // query carries.
        query.after.reset();
        query.limit = kExportPage;
        for (;;) {
            // Looked at once a page, so up to 5,000 more calls may be written after the flag is
            // set.
            if (stop)
                return {result.calls, "interrompida"};
            const auto page = calls.search(query);
            for (const calls::StoredCall &call : page) {
                if (const int code = line(calls::callCsvLine(call)))
                    return {result.calls, systemError(file, code)};
                ++result.calls;
            }
            // Exactly 5,000 calls take a second, empty search to end; leaving here also keeps
            // back() off an empty page.
            if (static_cast<int>(page.size()) < query.limit)
                break;
            query.after = calls::pageKey(page.back(), query.sortBy);
        }
    } catch (const calls::StoreError &error) {
        return {result.calls, error.what()};
    } catch (const std::exception &error) {
        return {result.calls, error.what()};
    }
    int code = out.flush();
    if (code == 0)
        code = out.commit();
    if (code)
        return {result.calls, systemError(file, code)};
    return result;
}
