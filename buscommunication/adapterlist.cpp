// adapterlist.cpp — the attached USB adapters: their links, product texts and serial numbers.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "buscommunication/d2xxdevice.h"

namespace {

namespace fs = std::filesystem;

// How far up from the tty's device the USB device with its product and serial files lies.
constexpr int kMaxSysfsLevels = 6;

std::string FirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The USB device's own texts, found from the tty the link points at.
bool ReadSysfsRow(const fs::path& link, AdapterRow& row)
{
    std::error_code error;
    const fs::path tty = fs::canonical(link, error);
    if (error)
        return false;
    fs::path device = fs::canonical(fs::path("/sys/class/tty") / tty.filename() / "device", error);
    if (error)
        return false;
    for (int level = 0; level < kMaxSysfsLevels && device.has_relative_path(); ++level, device = device.parent_path()) {
        if (fs::exists(device / "product", error) && fs::exists(device / "serial", error)) {
            row.description = FirstLine(device / "product");
            row.serial = FirstLine(device / "serial");
            return !row.serial.empty();
        }
    }
    return false;
}

}  // namespace

bool ParseSerialLinkName(std::string_view linkName, AdapterRow& row)
{
    constexpr std::string_view kPrefix = "usb-";
    if (!linkName.starts_with(kPrefix))
        return false;
    std::string_view rest = linkName.substr(kPrefix.size());
    if (const std::size_t interface = rest.rfind("-if"); interface != std::string_view::npos)
        rest = rest.substr(0, interface);
    const std::size_t lastUnderscore = rest.rfind('_');
    if (lastUnderscore == std::string_view::npos || lastUnderscore + 1 >= rest.size())
        return false;
    row.serial = std::string(rest.substr(lastUnderscore + 1));
    std::string_view product = rest.substr(0, lastUnderscore);
    // The vendor comes first; a link without one carries the product alone.
    if (const std::size_t firstUnderscore = product.find('_'); firstUnderscore != std::string_view::npos)
        product = product.substr(firstUnderscore + 1);
    row.description = std::string(product);
    // udev writes blanks as underscores.
    std::ranges::replace(row.description, '_', ' ');
    return true;
}

std::vector<AdapterRow> D2xxDevice::ListDevices()
{
    const char* folder = std::getenv("KIV_SERIAL_BY_ID");
    const fs::path byId = folder && *folder ? fs::path(folder) : fs::path("/dev/serial/by-id");
    std::vector<fs::path> links;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(byId, error))
        links.push_back(entry.path());
    std::ranges::sort(links);
    std::vector<AdapterRow> rows;
    for (const fs::path& link : links) {
        if (static_cast<int>(rows.size()) >= kMaxListedAdapters)
            break;
        AdapterRow row;
        if (!ReadSysfsRow(link, row) && !ParseSerialLinkName(link.filename().string(), row))
            continue;
        row.path = link.string();
        rows.push_back(std::move(row));
    }
    return rows;
}
