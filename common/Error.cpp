#include "common/Error.h"

#include "common/TextDecoder.h"

namespace tw {

void RaiseInvalidArgument() {
  throw Error(kErrInvalidArgument, "Chiamata di routine o argomento non validi.");
}

void RaiseOverflow() { throw Error(kErrOverflow, "Overflow."); }

void RaiseDivisionByZero() { throw Error(kErrDivisionByZero, "Divisione per zero."); }

void RaiseFileError(int number, const std::string& path) {
  // The text is shown and printed: the name in it is decoded as every name
  // shown is, so that a name that is no UTF-8 keeps its letters there.
  const std::string name = path.empty() ? std::string("(nessun nome)") : DecodeFileName(path);
  switch (number) {
    case kErrFileNotFound:
      throw Error(number, "Impossibile trovare il file " + name + ".");
    case kErrPathNotFound:
      throw Error(number, "Impossibile trovare il percorso del file " + name + ".");
    case kErrPermissionDenied:
      throw Error(number, "Accesso negato al file " + name + ".");
    case kErrDiskFull:
      throw Error(number, "Disco pieno durante la scrittura del file " + name + ".");
    case kErrBadFileNameOrNumber:
      throw Error(number, "Nome di file non valido: " + name + ".");
    case kErrDeviceIo:
      throw Error(number, "Errore di lettura o scrittura nel file " + name + ".");
    case kErrPathFileAccess:
      throw Error(number, "Il percorso " + name + " non indica un file.");
    case kErrOutOfMemory:
      throw Error(number, "Il file " + name + " è troppo grande per essere letto.");
    default:
      throw Error(number, "Impossibile aprire il file " + name + ".");
  }
}

}  // namespace tw
