#include "OpenSetList.h"

#include "PlayList.h"

#include <QFile>
#include <QFileInfo>

namespace qorvina::shell {

OpenSetList &theSetList()
{
    static OpenSetList list;
    return list;
}

bool setListIsOpen() { return !theSetList().path.empty() || theSetList().untitled; }

const std::string &setListPath() { return theSetList().path; }

QString setListTitle()
{
    if (theSetList().untitled)
        return QStringLiteral("Untitled");
    return setListIsOpen() ? QFileInfo(QFile::decodeName(theSetList().path.c_str())).fileName() : QString();
}

void setListBaseline(int16_t index, const SongSettings &settings)
{
    if (!setListIsOpen() || index < 0 || static_cast<std::size_t>(index) >= theSetList().saved.size())
        return;
    SetListEntry &e = theSetList().saved[static_cast<std::size_t>(index)];
    if (!e.settings && e.path == PlayListGet(index))
        e.settings = settings;
}

} // namespace qorvina::shell
