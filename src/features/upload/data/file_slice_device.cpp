/*
 * Serves one slice of a file as a device of its own, whose position 0 is the slice's offset in the
 * file. The fingerprint is compared on opening and again before the last bytes are returned; a
 * mismatch goes through fail(), which marks the shared state.
 */
#include "features/upload/data/file_slice_device.h"

namespace korvane {

FileSliceDevice::FileSliceDevice(
    QString path, qint64 offset, qint64 length, FileFingerprint expected, std::shared_ptr<SliceReadState> state)
    : m_file(std::move(path))
    , m_offset(offset)
    , m_length(length)
    , m_expected(expected)
    , m_state(std::move(state))
{
}

bool FileSliceDevice::stillExpected() const
{
    // A file that has vanished gives no fingerprint, which never equals the expected one.
    return FileFingerprint::of(m_file.fileName()) == m_expected;
}

qint64 FileSliceDevice::fail()
{
    m_state->fileChanged = true;
    setErrorString(QStringLiteral("Le fichier a ete modifie pendant sa lecture"));
    return -1;
}

bool FileSliceDevice::open(OpenMode mode)
{
    // ReadWrite contains WriteOnly and is refused as well.
    if ((mode & WriteOnly) || !(mode & ReadOnly))
        return false;
    if (!stillExpected()) {
        fail();
        return false;
    }
    if (!m_file.open(QIODevice::ReadOnly)) {
        setErrorString(m_file.errorString());
        return false;
    }
    if (!m_file.seek(m_offset)) {
        fail();
        m_file.close();
        return false;
    }
    // Unbuffered keeps pos() in step with the bytes asked of readData, which computes the
    // remainder from it.
    return QIODevice::open(mode | Unbuffered);
}

void FileSliceDevice::close()
{
    m_file.close();
    QIODevice::close();
}

bool FileSliceDevice::seek(qint64 pos)
{
    // With offset 4096, position 10 is byte 4106 of the file. The end position itself is allowed.
    if (pos < 0 || pos > m_length || !m_file.seek(m_offset + pos))
        return false;
    return QIODevice::seek(pos);
}

qint64 FileSliceDevice::readData(char* data, qint64 maxSize)
{
    const qint64 position = pos();
    // With length 100 and position 90, a request for 64 bytes is cut to 10.
    const qint64 wanted = std::min(maxSize, m_length - position);
    if (wanted <= 0)
        return 0;
    qint64 got = 0;
    while (got < wanted) {
        const qint64 read = m_file.read(data + got, wanted - got);
        if (read <= 0)
            return fail(); // the file ends before its expected size
        got += read;
    }
    // The last bytes leave only while the file is still the version that was measured.
    if (position + got == m_length && !stillExpected())
        return fail();
    return got;
}

qint64 FileSliceDevice::writeData(const char*, qint64)
{
    return -1;
}

} // namespace korvane
