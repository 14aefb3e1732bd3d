#pragma once

class QWidget;

namespace brakenvale {

class ArrangeSymbolBloc;
class CommonDialog;
class SymbolFontBloc;

// "Arrange Symbols": which quote table columns show and in which order. Opening loads the saved
// arrangement; "Save" saves the working one; "Cancel" and the close control leave the working
// one on the table until the next save or opening. A client sees the "OPEN POSITION" row, no
// one else does.
class ArrangeSymbolDialog {
public:
    static CommonDialog* show(QWidget* context, ArrangeSymbolBloc& bloc, bool isClient);
};

// "Symbol Font": the quote table's font family, style and size. Opening and "Cancel" put the
// saved choice back; "Save" keeps the current one; the close control changes nothing.
class SymbolFontDialog {
public:
    static CommonDialog* show(QWidget* context, SymbolFontBloc& bloc);
};

} // namespace brakenvale
