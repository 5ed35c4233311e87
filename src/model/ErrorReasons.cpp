/*
 * Turns an errno value, or the program's hidden-list-busy code, into a message for the user. The
 * message comes in Portuguese or English, following Lang at the moment of the call. A static hash
 * holds both wordings of each code. reason() looks a code up there and falls back to the C
 * library's strerror text for codes not in it. line() puts a path's file name in front of that
 * reason. worded() exposes the table's codes.
 */
#include "ErrorReasons.h"

#include "Lang.h"
#include "platform/ItemAttributes.h"
#include "platform/Paths.h"

#include <QHash>

#include <cerrno>
#include <cstring>

namespace ErrorReasons {

namespace {

// The two wordings of one code, picked per call by the current language.
struct Wording {
    QString portuguese;
    QString english;
};

// Built once, on the first call; C++ makes that initialisation thread-safe. The language is not
// consulted here, so a switch of language needs no rebuild.
const QHash<int, Wording>& wordings()
{
    // The English forms are the C library's own, so an English window reads as before. Every
    // errno a file step of this program can meet is here (the text check holds the list), with
    // the program's own code for a list of hidden items that another writer keeps locked.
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
        {EINTR, {QStringLiteral("Chamada de sistema interrompida"), QStringLiteral("Interrupted system call")}},
        {ENXIO, {QStringLiteral("Dispositivo ou endereço inexistente"), QStringLiteral("No such device or address")}},
        {E2BIG, {QStringLiteral("Lista de argumentos longa demais"), QStringLiteral("Argument list too long")}},
        {EBADF, {QStringLiteral("Descritor de arquivo inválido"), QStringLiteral("Bad file descriptor")}},
        {EAGAIN, {QStringLiteral("Recurso temporariamente indisponível"), QStringLiteral("Resource temporarily unavailable")}},
        {ENOMEM, {QStringLiteral("Não foi possível alocar memória"), QStringLiteral("Cannot allocate memory")}},
        {EFAULT, {QStringLiteral("Endereço inválido"), QStringLiteral("Bad address")}},
        {ENODEV, {QStringLiteral("Dispositivo inexistente"), QStringLiteral("No such device")}},
        {ENFILE, {QStringLiteral("Arquivos abertos demais no sistema"), QStringLiteral("Too many open files in system")}},
        {EMFILE, {QStringLiteral("Arquivos abertos demais"), QStringLiteral("Too many open files")}},
        {ESPIPE, {QStringLiteral("Busca inválida"), QStringLiteral("Illegal seek")}},
        {EPIPE, {QStringLiteral("Pipe quebrado"), QStringLiteral("Broken pipe")}},
        {ERANGE, {QStringLiteral("Resultado numérico fora do intervalo"), QStringLiteral("Numerical result out of range")}},
        {EDEADLK, {QStringLiteral("Impasse de recurso evitado"), QStringLiteral("Resource deadlock avoided")}},
        {ENOLCK, {QStringLiteral("Não há travas disponíveis"), QStringLiteral("No locks available")}},
        {ENOSYS, {QStringLiteral("Função não implementada"), QStringLiteral("Function not implemented")}},
        {ENODATA, {QStringLiteral("Não há dados disponíveis"), QStringLiteral("No data available")}},
        {EOVERFLOW, {QStringLiteral("Valor grande demais para o tipo de dado definido"),
                     QStringLiteral("Value too large for defined data type")}},
        {ESRCH, {QStringLiteral("Processo inexistente"), QStringLiteral("No such process")}},
        {ESTALE, {QStringLiteral("Identificador de arquivo obsoleto"), QStringLiteral("Stale file handle")}},
        {EREMOTEIO, {QStringLiteral("Erro de entrada e saída remota"), QStringLiteral("Remote I/O error")}},
        {EHOSTDOWN, {QStringLiteral("O servidor está desligado"), QStringLiteral("Host is down")}},
        {EHOSTUNREACH, {QStringLiteral("Não há rota para o servidor"), QStringLiteral("No route to host")}},
        {ECONNRESET, {QStringLiteral("Conexão fechada pelo outro lado"), QStringLiteral("Connection reset by peer")}},
        {ECONNABORTED, {QStringLiteral("Conexão interrompida"), QStringLiteral("Software caused connection abort")}},
        {ENOMEDIUM, {QStringLiteral("Nenhuma mídia encontrada"), QStringLiteral("No medium found")}},
        {EUCLEAN, {QStringLiteral("A estrutura precisa de limpeza"), QStringLiteral("Structure needs cleaning")}},
        {EILSEQ, {QStringLiteral("Caractere multibyte ou largo inválido ou incompleto"),
                  QStringLiteral("Invalid or incomplete multibyte or wide character")}},
        {ItemAttributes::kHiddenListBusy,
         {QStringLiteral("Outro programa está alterando a lista de itens ocultos desta pasta."),
          QStringLiteral("Another program is changing this folder's list of hidden items.")}},
    };
    // On Linux ENOTSUP is EOPNOTSUPP, EWOULDBLOCK is EAGAIN and EDEADLOCK is EDEADLK: one entry
    // serves both names.
    static_assert(ENOTSUP == EOPNOTSUPP && EWOULDBLOCK == EAGAIN && EDEADLOCK == EDEADLK);
    // The same object on every call, so the constFind and constEnd results in reason() belong to
    // one hash.
    return table;
}

} // namespace

QString reason(int code)
{
    // Every listed code has both wordings, so only an unlisted code reaches the fallback below.
    const auto found = wordings().constFind(code);
    // An unlisted code falls back to strerror's text. It is decoded from the local 8-bit encoding
    // and is not translated by Lang.
    if (found == wordings().constEnd())
        return QString::fromLocal8Bit(std::strerror(code));
    // The language is checked per call, so a message formed after a switch of language uses the
    // new one.
    return Lang::isEnglish() ? found->english : found->portuguese;
}

QString line(const FileError& error)
{
    // Example: code ENOENT with English active gives the path's file name followed by ": No such
    // file or directory".
    return Paths::fileName(error.path) + QStringLiteral(": ") + reason(error.code);
}

// The keys come in QHash order, which is unsorted and not stable between runs, so a caller
// comparing lists must sort them or test membership.
QList<int> worded()
{
    return wordings().keys();
}

} // namespace ErrorReasons
