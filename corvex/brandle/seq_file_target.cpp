// Where a name leads (followed by the platform), and the identity that
// decides whether two names are one file.
#include "seq_file_target.h"

#include <filesystem>
#include <utility>

namespace {

std::string normalised_absolute(const std::string& path)
{
    std::error_code error;
    return std::filesystem::absolute(std::filesystem::u8path(path), error).lexically_normal().u8string();
}

} // namespace

std::string folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of(SEQ_FOLDER_SEPARATORS);
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name_of(const std::string& path)
{
    const size_t slash = path.find_last_of(SEQ_FOLDER_SEPARATORS);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

SEQ_FILE_TARGET::SEQ_FILE_TARGET(const std::string& name, bool for_output) : m_name(name), m_path(name)
{
    seq_follow_name(*this, for_output);
}

SEQ_FILE_TARGET::~SEQ_FILE_TARGET() { seq_close_folder(m_folder); }

SEQ_FILE_TARGET& SEQ_FILE_TARGET::operator=(SEQ_FILE_TARGET&& other) noexcept
{
    SEQ_FILE_TARGET emptied;
    swap(emptied);
    swap(other);
    return *this;
}

void SEQ_FILE_TARGET::swap(SEQ_FILE_TARGET& other) noexcept
{
    std::swap(m_name, other.m_name);
    std::swap(m_path, other.m_path);
    std::swap(m_kind, other.m_kind);
    std::swap(m_status, other.m_status);
    std::swap(m_folder, other.m_folder);
    std::swap(m_base, other.m_base);
    std::swap(m_descriptor, other.m_descriptor);
    std::swap(m_write_mode, other.m_write_mode);
    std::swap(m_refusal, other.m_refusal);
}

bool SEQ_FILE_TARGET::same_file(const SEQ_FILE_TARGET& other) const
{
    if (type() != SEQ_FILE_TYPE::NONE || other.type() != SEQ_FILE_TYPE::NONE) {
        return type() != SEQ_FILE_TYPE::NONE && other.type() != SEQ_FILE_TYPE::NONE
               && m_status.m_id == other.m_status.m_id;
    }
    // Neither exists yet: the same name in the same folder. The folders are
    // only examined when the names agree, which is rare.
    if (!seq_same_name(m_base, other.m_base)) {
        return false;
    }
    SEQ_FILE_ID folder_id;
    SEQ_FILE_ID other_folder_id;
    if (seq_folder_id(m_folder, folder_id) && seq_folder_id(other.m_folder, other_folder_id)) {
        return folder_id == other_folder_id;
    }
    return normalised_absolute(m_path) == normalised_absolute(other.m_path);
}
