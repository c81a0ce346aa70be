// The calls a driver made through the recording proxies: one line per call, its name followed by
// its integer arguments (pointers as "null" or "ptr").
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

class CallLog
{
public:
    class Line
    {
    public:
        explicit Line(std::string* text) : text(text) {}

        template <typename T> Line& arg(T value)
        {
            char buffer[32];
            if constexpr (std::is_floating_point_v<T>)
                std::snprintf(buffer, sizeof buffer, " %g", double(value));
            else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
                std::snprintf(buffer, sizeof buffer, " %s", value ? "ptr" : "null");
            else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>)
                std::snprintf(buffer, sizeof buffer, " %lld", static_cast<long long>(value));
            else
                std::snprintf(buffer, sizeof buffer, " ?");
            if (text)
                *text += buffer;
            return *this;
        }
        template <typename T> Line& ptr(T value) { return arg(value); }

    private:
        std::string* text;
    };

    Line call(const char* name)
    {
        if (!recording)
            return Line(nullptr);
        lines.emplace_back(name);
        return Line(&lines.back());
    }

    // The lines that start with `name` (a call name, or a name with its first arguments).
    std::vector<std::string> find(const std::string& name) const
    {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.compare(0, name.size(), name) == 0 &&
                (line.size() == name.size() || line[name.size()] == ' '))
                found.push_back(line);
        return found;
    }

    void clear() { lines.clear(); }

    std::vector<std::string> lines;
    bool recording = true;
};
