// textbuffer.h — writes text into a caller's fixed buffer: never past its size, always terminated.
#pragma once

#include <cstddef>
#include <string_view>

#include <fmt/format.h>

// A text that does not fit is cut at the last whole UTF-8 character that does, so a
// cut line still shows correctly. Nothing here allocates.
class TextBuffer {
public:
    // size counts the terminating zero; a null buffer or size 0 takes nothing.
    TextBuffer(char* out, std::size_t size);

    void Clear();
    void Assign(std::string_view text);
    void Append(std::string_view text);
    void Append(char c) { Append(std::string_view(&c, 1)); }

    template <typename... Args>
    void AppendFormat(fmt::format_string<Args...> format, Args&&... args)
    {
        if (!out_)
            return;
        const auto result = fmt::format_to_n(out_ + used_, Room(), format, std::forward<Args>(args)...);
        Commit(result.size);
    }

    std::string_view View() const { return {out_ ? out_ : "", used_}; }
    std::size_t Size() const { return used_; }
    bool Truncated() const { return truncated_; }
    bool Usable() const { return out_ != nullptr && size_ > 0; }

private:
    std::size_t Room() const { return size_ > used_ + 1 ? size_ - used_ - 1 : 0; }
    // Takes wanted bytes just written behind used_, cutting back to a character boundary when short.
    void Commit(std::size_t wanted);

    char* out_;
    std::size_t size_;
    std::size_t used_ = 0;
    bool truncated_ = false;
};
