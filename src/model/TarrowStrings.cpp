// The fixed Portuguese-to-English table of the interface texts: the product's 132 pairs, in
// their order and with their exact characters. A new text adds its pair at the end
// (scripts/texts fails on a text without one).
#include "TarrowStrings.h"

#include <iterator>

namespace {
// Pair holds two pointers to zero-terminated UTF-16 literals, so the array below is a constexpr
// table of static strings that needs no QString construction at startup; the u"" prefix keeps the
// accented characters exact, whatever the source encoding settings.
struct Pair { const char16_t* portuguese; const char16_t* english; };
// Keys are compared character for character: "Pasta" and "pasta" are different entries, as are
// "Tipo" and "Tipo:", or "Criado em" and "Criado em:". Two keys may share one English value, as
// "selecionados" and "selecionado" both give "selected". Order matters only if a Portuguese text
// appeared twice: the later pair would win in the hash.
constexpr Pair kPairs[] = {
    {u"Início", u"Home"}, // 1
    {u"Este Computador", u"This PC"}, // 2
    {u"Detalhes", u"Details"}, // 3
    {u"Lista", u"List"}, // 4
    {u"Ícones médios", u"Medium icons"}, // 5
    {u"Ícones grandes", u"Large icons"}, // 6
    {u"não dá para colocar uma pasta dentro dela mesma.", u"a folder can't be put inside itself."}, // 7
    {u"Arquivos", u"Files"}, // 8
    {u"Pasta de arquivos", u"File folder"}, // 9
    {u"Não foi possível abrir esta pasta.", u"This folder couldn't be opened."}, // 10
    {u"Nova pasta", u"New folder"}, // 11
    {u"Novo documento de texto", u"New Text Document"}, // 12
    {u"Não foi possível criar o arquivo aqui.", u"The file couldn't be created here."}, // 13
    {u"Documento de texto", u"Text Document"}, // 14
    {u"Esse nome não é válido.", u"That name isn't valid."}, // 15
    {u"Já existe um item com esse nome nesta pasta.", u"There's already an item with that name in this folder."}, // 16
    {u"Não foi possível compactar.", u"Couldn't compress."}, // 17
    {u"Nova janela", u"New window"}, // 18
    {u"Nova aba", u"New tab"}, // 19
    {u"Recortar", u"Cut"}, // 20
    {u"Copiar", u"Copy"}, // 21
    {u"Colar", u"Paste"}, // 22
    {u"Selecionar tudo", u"Select all"}, // 23
    {u"Novo", u"New"}, // 24
    {u"Pasta", u"Folder"}, // 25
    {u"Renomear", u"Rename"}, // 26
    {u"Compartilhar", u"Share"}, // 27
    {u"Excluir", u"Delete"}, // 28
    {u"Classificar", u"Sort"}, // 29
    {u"Exibir", u"View"}, // 30
    {u"Nome", u"Name"}, // 31
    {u"Data de modificação", u"Date modified"}, // 32
    {u"Tipo", u"Type"}, // 33
    {u"Tamanho", u"Size"}, // 34
    {u"Crescente", u"Ascending"}, // 35
    {u"Decrescente", u"Descending"}, // 36
    {u"Mais opções", u"See more"}, // 37
    {u"Copiar caminho", u"Copy as path"}, // 38
    {u"Mostrar itens ocultos", u"Show hidden items"}, // 39
    {u"Abrir no Finder", u"Open in Finder"}, // 40
    {u"Voltar", u"Back"}, // 41
    {u"Avançar", u"Forward"}, // 42
    {u"Subir um nível", u"Up one level"}, // 43
    {u"Atualizar", u"Refresh"}, // 44
    {u"Pesquisar em", u"Search"}, // 45
    {u"Fixados", u"Pinned"}, // 46
    {u"Acesso rápido", u"Quick access"}, // 47
    {u"Recentes", u"Recent"}, // 48
    {u"Nenhum arquivo recente ainda.", u"No recent files yet."}, // 49
    {u"Dispositivos e unidades", u"Devices and drives"}, // 50
    {u"Pastas", u"Folders"}, // 51
    {u"livres de", u"free of"}, // 52
    {u"Esta pasta está vazia.", u"This folder is empty."}, // 53
    {u"Nenhum item corresponde à pesquisa.", u"No items match your search."}, // 54
    {u"itens", u"items"}, // 55
    {u"item", u"item"}, // 56
    {u"selecionados", u"selected"}, // 57
    {u"selecionado", u"selected"}, // 58
    {u"Abrir", u"Open"}, // 59
    {u"Abrir em nova janela", u"Open in new window"}, // 60
    {u"Abrir com", u"Open with"}, // 61
    {u"Compactar em arquivo ZIP", u"Compress to ZIP file"}, // 62
    {u"Fixar no Acesso rápido", u"Pin to Quick access"}, // 63
    {u"Desafixar do Acesso rápido", u"Unpin from Quick access"}, // 64
    {u"Excluir permanentemente", u"Delete permanently"}, // 65
    {u"Cancelar", u"Cancel"}, // 66
    {u"Excluir permanentemente estes itens?", u"Permanently delete these items?"}, // 67
    {u"Eles não vão para a Lixeira e não podem ser recuperados.", u"They won't go to the Trash and can't be recovered."}, // 68
    {u"Pelmora", u"Pelmora"}, // 69
    {u"Armazenado localmente", u"Stored locally"}, // 70
    {u"Novo nome", u"New name"}, // 71
    {u"OK", u"OK"}, // 72
    {u"Carregando…", u"Loading…"}, // 73
    {u"Escolha uma imagem para o ícone", u"Choose a picture for the icon"}, // 74
    {u"Não foi possível alterar o ícone deste item.", u"The icon of this item couldn't be changed."}, // 75
    {u"Arraste pastas para cá para fixá-las. Arraste os cartões para mudar a ordem.", u"Drag folders here to pin them. Drag the cards to change the order."}, // 76
    {u"Ícone", u"Icon"}, // 77
    {u"Alterar ícone…", u"Change icon…"}, // 78
    {u"Restaurar ícone padrão", u"Restore default icon"}, // 79
    {u"Calculando…", u"Calculating…"}, // 80
    {u"Finalizando…", u"Finishing…"}, // 81
    {u"cerca de", u"about"}, // 82
    {u"Movendo", u"Moving"}, // 83
    {u"Copiando", u"Copying"}, // 84
    {u"de", u"from"}, // 85
    {u"para", u"to"}, // 86
    {u"não foi possível copiar.", u"couldn't be copied."}, // 87
    {u"concluído", u"complete"}, // 88
    {u"Velocidade:", u"Speed:"}, // 89
    {u"Tempo restante:", u"Time remaining:"}, // 90
    {u"Itens restantes:", u"Items remaining:"}, // 91
    {u"Desfazer", u"Undo"}, // 92
    {u"Selecione um arquivo para visualizar.", u"Select a file to preview."}, // 93
    {u"Criado em", u"Date created"}, // 94
    {u"Local", u"Location"}, // 95
    {u"Resultados de", u"Search results for"}, // 96
    {u"em", u"in"}, // 97
    {u"Pesquisando…", u"Searching…"}, // 98
    {u"Abrir local do arquivo", u"Open file location"}, // 99
    {u"Digite para filtrar esta pasta. Enter pesquisa também nas subpastas.", u"Type to filter this folder. Press Enter to also search subfolders."}, // 100
    {u"Painel de visualização", u"Preview pane"}, // 101
    {u"Visualização", u"Preview"}, // 102
    {u"Galeria", u"Gallery"}, // 103
    {u"Propriedades", u"Properties"}, // 104
    {u"Propriedades de", u"Properties of"}, // 105
    {u"arquivos", u"files"}, // 106
    {u"pastas", u"folders"}, // 107
    {u"arquivo", u"file"}, // 108
    {u"pasta", u"folder"}, // 109
    {u"Vários tipos", u"Multiple types"}, // 110
    {u"Todos em", u"All in"}, // 111
    {u"Vários locais", u"Various locations"}, // 112
    {u"Geral", u"General"}, // 113
    {u"Tipo:", u"Type:"}, // 114
    {u"Abre com:", u"Opens with:"}, // 115
    {u"Local:", u"Location:"}, // 116
    {u"Tamanho:", u"Size:"}, // 117
    {u"Tamanho em disco:", u"Size on disk:"}, // 118
    {u"Contém:", u"Contains:"}, // 119
    {u"Criado em:", u"Created:"}, // 120
    {u"Modificado em:", u"Modified:"}, // 121
    {u"Acessado em:", u"Accessed:"}, // 122
    {u"Atributos:", u"Attributes:"}, // 123
    {u"Somente leitura", u"Read-only"}, // 124
    {u"Oculto", u"Hidden"}, // 125
    {u"Bloqueia o item: ele não pode ser alterado nem excluído.", u"Locks the item: it can't be changed or deleted."}, // 126
    {u"Aplicar", u"Apply"}, // 127
    {u"Nenhuma foto ou vídeo nas pastas Imagens, Mesa, Downloads, Documentos e iCloud Drive.", u"No photos or videos in Pictures, Desktop, Downloads, Documents and iCloud Drive."}, // 128
    {u"Tamanho das miniaturas", u"Thumbnail size"}, // 129
    {u"Ícones extragrandes", u"Extra large icons"}, // 130
    {u"Extrair tudo…", u"Extract all…"}, // 131
    {u"Não foi possível extrair este arquivo.", u"This file couldn't be extracted."}, // 132
    {u"O volume não responde.", u"The volume is not responding."},
};
} // namespace

// Builds the hash from kPairs on the first call and returns the same object afterwards. Callers
// look up the Portuguese text as written; a text with no pair simply has no entry, so find() or
// contains() tells whether it is translated.
const QHash<QString, QString>& TarrowStrings::en()
{
    // A function-local static: built once, thread-safe, read by background listing jobs too.
    static const QHash<QString, QString> table = [] {
        // A local map, filled completely before it becomes the static, so no caller ever sees a
        // half-built table.
        QHash<QString, QString> map;
        // Reserving the array's size up front lets every insert land without a rehash; std::size
        // works on the array at compile time.
        map.reserve(int(std::size(kPairs)));
        // QString::fromUtf16 with no length reads up to the terminating zero of each literal.
        // insert() replaces the value for a key already present, which is why a repeated
        // Portuguese text would keep only its last English text.
        for (const Pair& pair : kPairs)
            map.insert(QString::fromUtf16(pair.portuguese), QString::fromUtf16(pair.english));
        // The lambda's result initialises the static directly, and the language guarantees that
        // this initialisation runs once even when the first calls come from several threads.
        return map;
    }();
    // The reference stays valid until the program ends. After construction the table is const and
    // only read, so listing jobs on other threads can use it alongside the main thread.
    return table;
}
