// The MusicXML reader's file: the score unpacked from a compressed .mxl archive (libzip),
// and the line and column where a text fails. Apart from reading the score itself.
#include "MusicXmlParts.h"

#include <zip.h>

#include <cstring>
#include <memory>

namespace qorvina::import::musicxml {

std::string lineAndColumn(std::string_view text, std::ptrdiff_t offset)
{
    int line = 1, column = 1;
    for (std::ptrdiff_t i = 0; i < offset && static_cast<std::size_t>(i) < text.size(); ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

namespace {

// ---- The compressed file

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};

// The named member of the archive; false with the reason when it cannot be had.
bool readMember(zip_t *zip, const char *name, std::string &content, std::string &error)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = std::string("the archive holds no ") + name;
        return false;
    }
    zip_file_t *file = zip_fopen(zip, name, 0);
    if (!file) {
        error = std::string("the archive's ") + name + " cannot be read: " + zip_strerror(zip);
        return false;
    }
    content.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t n = zip_fread(file, content.data(), st.size);
    zip_fclose(file);
    if (n != static_cast<zip_int64_t>(st.size)) {
        error = std::string("the archive's ") + name + " is damaged";
        return false;
    }
    return true;
}

} // namespace

// The score inside a .mxl file: the first root file that META-INF/container.xml names.
bool unpackScore(std::string_view archive, std::string &score, std::string &name, std::string &error)
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *source = zip_source_buffer_create(archive.data(), archive.size(), 0, &zerr);
    std::unique_ptr<zip_t, ZipCloser> zip(source ? zip_open_from_source(source, ZIP_RDONLY, &zerr) : nullptr);
    if (!zip) {
        error = std::string("the archive cannot be opened: ") + zip_error_strerror(&zerr);
        if (source)
            zip_source_free(source);
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);
    std::string container;
    if (!readMember(zip.get(), "META-INF/container.xml", container, error))
        return false;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(container.data(), container.size());
    if (!parsed) {
        error = "META-INF/container.xml, " + lineAndColumn(container, parsed.offset) + ": " + parsed.description();
        return false;
    }
    for (pugi::xml_node root : doc.child("container").child("rootfiles").children("rootfile")) {
        const std::string type = root.attribute("media-type").as_string();
        if (type.empty() || type == "application/vnd.recordare.musicxml+xml") {
            name = root.attribute("full-path").as_string();
            return readMember(zip.get(), name.c_str(), score, error);
        }
    }
    error = "META-INF/container.xml names no score";
    return false;
}

} // namespace qorvina::import::musicxml
