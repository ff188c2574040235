#include "history/recording_source.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace visor {

namespace {
std::string Megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }
}  // namespace

RecordingSource::RecordingSource(HistoryStore& store, std::string path, std::uint64_t maxBytes)
    : path_(std::move(path)), reader_(store), maxBytes_(maxBytes) {}

std::string RecordingSource::name() const {
    const std::size_t slash = path_.find_last_of("/\\");
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

bool RecordingSource::ReadStep(std::size_t maxBytes) {
    if (refused()) return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(path_);
    const fs::file_status status = fs::status(file, error);
    if (error || !fs::exists(status)) {
        problem_ = started_
                       ? "El archivo " + name() + " ya no está: se muestra lo leído hasta que desapareció."
                       : "El archivo " + path_ + " no existe.";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        problem_ = "No se puede leer " + path_ + ": no es un archivo.";
        return false;
    }
    const std::uint64_t size = fs::file_size(file, error);
    if (error) {
        problem_ = "No se puede leer " + path_ + ": " + error.message();
        return false;
    }
    if (size < offset_) {
        problem_ = "El archivo " + name() + " se acortó mientras se seguía: se muestra lo leído antes.";
        return false;
    }
    if (!started_) {
        started_ = true;
        reader_.ExpectBytes(std::min(size, maxBytes_));
    }
    size_ = size;
    const std::uint64_t end = std::min(size, maxBytes_);
    if (size > maxBytes_ && limitNote_.empty())
        limitNote_ = "El archivo " + name() + " ocupa " + Megabytes(size) + ": se muestran sus primeros " +
                     Megabytes(maxBytes_) + ".";
    if (offset_ >= end) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem_ = "No se puede abrir " + path_ + " para leerlo.";
        return false;
    }
    in.seekg(static_cast<std::streamoff>(offset_));
    const std::uint64_t want = std::min<std::uint64_t>(maxBytes, end - offset_);
    std::string chunk(static_cast<std::size_t>(want), '\0');
    in.read(chunk.data(), static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) return false;
    chunk.resize(got);
    offset_ += got;
    reader_.Feed(chunk);
    return !refused() && offset_ < end;
}

bool RecordingSource::recentlyWritten() const {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(std::filesystem::path(path_), error);
    if (error) return false;
    return std::filesystem::file_time_type::clock::now() - written <
           std::chrono::seconds(HISTORY_LIVE_SECONDS);
}

std::vector<std::string> RecordingSource::Messages(bool endReached) const {
    std::vector<std::string> messages;
    if (!problem_.empty()) messages.push_back(problem_);
    ReadReport report = reader_.report();
    // A line still being written is no torn line while the file may grow.
    if (!endReached) report.tornTail = false;
    if (started_ && offset_ == 0 && problem_.empty())
        messages.push_back("El archivo " + name() + " está vacío.");
    for (std::string& m : ReportMessages(report, name())) messages.push_back(std::move(m));
    if (!limitNote_.empty()) messages.push_back(limitNote_);
    return messages;
}

}  // namespace visor
