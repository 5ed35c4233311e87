#include "ErrorReasons.h"

#include "Lang.h"
#include "platform/Paths.h"

#include <QHash>

#include <cerrno>
#include <cstring>

namespace ErrorReasons {

namespace {

struct Wording {
    QString portuguese;
    QString english;
};

const QHash<int, Wording>& wordings()
{
    // The English forms are the C library's own, so an English window reads as before.
    static const QHash<int, Wording> table = {
        {ENOENT, {QStringLiteral("Arquivo ou pasta inexistente"), QStringLiteral("No such file or directory")}},
        {EACCES, {QStringLiteral("Permissão negada"), QStringLiteral("Permission denied")}},
        {EPERM, {QStringLiteral("Operação não permitida"), QStringLiteral("Operation not permitted")}},
        {EEXIST, {QStringLiteral("O arquivo já existe"), QStringLiteral("File exists")}},
        {ENOSPC, {QStringLiteral("Não há espaço disponível no dispositivo"), QStringLiteral("No space left on device")}},
        {EDQUOT, {QStringLiteral("Cota de disco excedida"), QStringLiteral("Disk quota exceeded")}},
        {EROFS, {QStringLiteral("Sistema de arquivos somente leitura"), QStringLiteral("Read-only file system")}},
        {EFBIG, {QStringLiteral("Arquivo grande demais"), QStringLiteral("File too large")}},
        {ENAMETOOLONG, {QStringLiteral("Nome de arquivo longo demais"), QStringLiteral("File name too long")}},
        {ENOTEMPTY, {QStringLiteral("A pasta não está vazia"), QStringLiteral("Directory not empty")}},
        {ENOTDIR, {QStringLiteral("Não é uma pasta"), QStringLiteral("Not a directory")}},
        {EISDIR, {QStringLiteral("É uma pasta"), QStringLiteral("Is a directory")}},
        {EXDEV, {QStringLiteral("Link inválido entre dispositivos"), QStringLiteral("Invalid cross-device link")}},
        {EBUSY, {QStringLiteral("Dispositivo ou recurso ocupado"), QStringLiteral("Device or resource busy")}},
        {ELOOP, {QStringLiteral("Níveis demais de links simbólicos"), QStringLiteral("Too many levels of symbolic links")}},
        {EIO, {QStringLiteral("Erro de entrada e saída"), QStringLiteral("Input/output error")}},
        {EINVAL, {QStringLiteral("Argumento inválido"), QStringLiteral("Invalid argument")}},
        {ETXTBSY, {QStringLiteral("Arquivo de texto ocupado"), QStringLiteral("Text file busy")}},
        {EMLINK, {QStringLiteral("Links demais"), QStringLiteral("Too many links")}},
        {EOPNOTSUPP, {QStringLiteral("Operação não suportada"), QStringLiteral("Operation not supported")}},
        {ENOTCONN, {QStringLiteral("O ponto de montagem não está conectado"), QStringLiteral("Transport endpoint is not connected")}},
        {ETIMEDOUT, {QStringLiteral("Tempo esgotado"), QStringLiteral("Connection timed out")}},
        {ECANCELED, {QStringLiteral("Operação cancelada"), QStringLiteral("Operation canceled")}},
    };
    // ENOTSUP is EOPNOTSUPP on Linux: one entry serves both.
    static_assert(ENOTSUP == EOPNOTSUPP);
    return table;
}

} // namespace

QString reason(int code)
{
    const auto found = wordings().constFind(code);
    if (found == wordings().constEnd())
        return QString::fromLocal8Bit(std::strerror(code));
    return Lang::isEnglish() ? found->english : found->portuguese;
}

QString line(const FileError& error)
{
    return Paths::fileName(error.path) + QStringLiteral(": ") + reason(error.code);
}

QList<int> worded()
{
    return wordings().keys();
}

} // namespace ErrorReasons
