// SEQ_OUTPUT_FILE: gathering an output's lines, and handing them to its
// temporary, file, device or descriptor as its target says.
#include "seq_output_file.h"

#include "seq_diagnostics.h"

namespace {

/// Gathered content of a replaced output is written in pieces of this size:
/// one write() for any output of a typical run, and little memory for a
/// large one.
constexpr size_t WRITE_SIZE = size_t{1} << 16;

} // namespace

void SEQ_OUTPUT_FILE::resolve(const std::string& name)
{
    discard();
    m_target = SEQ_FILE_TARGET(name, true);
}

bool SEQ_OUTPUT_FILE::open()
{
    RAVLIN_CHECK(!m_open && !m_temporary.exists() && m_handle == SEQ_NO_HANDLE);
    m_failed = false;
    m_content.clear();
    switch (m_target.write_mode()) {
    case SEQ_WRITE_MODE::REPLACE:
        m_open = m_temporary.create(m_target);
        break;
    case SEQ_WRITE_MODE::IN_PLACE:
        m_handle = seq_open_in_place(m_target);
        m_open = m_handle != SEQ_NO_HANDLE;
        break;
    case SEQ_WRITE_MODE::DIRECT:
        m_handle = seq_open_direct(m_target);
        m_open = m_handle != SEQ_NO_HANDLE;
        break;
    case SEQ_WRITE_MODE::DESCRIPTOR:
        m_handle = m_target.descriptor();
        m_open = true;
        break;
    case SEQ_WRITE_MODE::REFUSED:
        break;
    }
    return m_open;
}

std::string SEQ_OUTPUT_FILE::open_failure() const
{
    std::string text = "Cannot open " + quoted(name()) + " for writing";
    if (!m_target.refusal().empty()) {
        text.append(": ").append(m_target.refusal());
    }
    return text;
}

// Every line of every output ends here: with the platform's line end.
void SEQ_OUTPUT_FILE::end_line()
{
    m_line.append(SEQ_LINE_END);
    take_line();
}

void SEQ_OUTPUT_FILE::write_line(std::string_view text)
{
    m_line.assign(text);
    end_line();
}

void SEQ_OUTPUT_FILE::take_line()
{
    // After a failure the rest is dropped: the output will not be put in place.
    if (!m_open || m_failed) {
        return;
    }
    switch (m_target.write_mode()) {
    case SEQ_WRITE_MODE::DIRECT:
    case SEQ_WRITE_MODE::DESCRIPTOR:
        m_failed = !seq_write(m_handle, m_line.view().data(), m_line.size());
        break;
    case SEQ_WRITE_MODE::REPLACE:
        m_content.append(m_line.view());
        if (m_content.size() >= WRITE_SIZE) {
            flush();
        }
        break;
    default:
        m_content.append(m_line.view());
        break;
    }
}

void SEQ_OUTPUT_FILE::flush()
{
    if (!m_failed && m_content.size() > 0) {
        m_failed = !m_temporary.write(m_content.view().data(), m_content.size());
    }
    m_content.clear();
}

bool SEQ_OUTPUT_FILE::close()
{
    if (!m_open) {
        return !m_failed;
    }
    m_open = false;
    switch (m_target.write_mode()) {
    case SEQ_WRITE_MODE::REPLACE:
        flush();
        m_content = SEQ_TEXT_BUFFER();
        // Complete even after a failure: its descriptor must go either way.
        m_failed = !m_temporary.complete() || m_failed;
        break;
    case SEQ_WRITE_MODE::DIRECT:
        m_failed = !seq_close(m_handle) || m_failed;
        m_handle = SEQ_NO_HANDLE;
        break;
    case SEQ_WRITE_MODE::DESCRIPTOR:
        m_handle = SEQ_NO_HANDLE;  // the caller's, and stays open
        break;
    default:
        break;  // IN_PLACE: written at the commit
    }
    return !m_failed;
}

bool SEQ_OUTPUT_FILE::ready(std::string& cause) const
{
    return !m_temporary.exists() || m_temporary.ready(cause);
}

bool SEQ_OUTPUT_FILE::replace(std::string& cause)
{
    return !m_temporary.exists() || m_temporary.replace(cause);
}

bool SEQ_OUTPUT_FILE::write_in_place(std::string& cause)
{
    if (!writes_in_place() || m_handle == SEQ_NO_HANDLE) {
        return true;
    }
    bool written = seq_write_in_place(m_handle, m_content.view().data(), m_content.size(), cause);
    if (!seq_close(m_handle) && written) {
        written = false;
        cause = "the file system lost the data";
    }
    m_handle = SEQ_NO_HANDLE;
    return written;
}

void SEQ_OUTPUT_FILE::put_back() { m_temporary.put_back(); }

void SEQ_OUTPUT_FILE::settle() { m_temporary.settle(); }

void SEQ_OUTPUT_FILE::discard()
{
    if (m_handle != SEQ_NO_HANDLE && m_target.write_mode() != SEQ_WRITE_MODE::DESCRIPTOR) {
        seq_close(m_handle);
    }
    m_handle = SEQ_NO_HANDLE;
    m_temporary.discard();
    m_content.clear();
    m_open = false;
}
