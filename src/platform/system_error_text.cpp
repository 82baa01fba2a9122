#include "platform/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace nv {

std::string SystemErrorText(int error) {
  switch (error) {
    case EPERM: return "Die Operation ist nicht erlaubt";
    case ENOENT: return "Datei oder Verzeichnis nicht gefunden";
    case EIO: return "Eingabe-/Ausgabefehler";
    case ENXIO: return "Kein solches Gerät oder keine solche Adresse";
    case EBADF: return "Ungültiger Dateideskriptor";
    case ENOMEM: return "Nicht genügend Hauptspeicher verfügbar";
    case EACCES: return "Keine Berechtigung";
    case EBUSY: return "Das Gerät oder die Ressource ist belegt";
    case EEXIST: return "Die Datei existiert bereits";
    case EXDEV: return "Ungültiger Link über Gerätegrenzen hinweg";
    case ENODEV: return "Kein passendes Gerät gefunden";
    case ENOTDIR: return "Kein Verzeichnis";
    case EISDIR: return "Ist ein Verzeichnis";
    case EINVAL: return "Das Argument ist ungültig";
    case ENFILE: return "Zu viele offene Dateien im System";
    case EMFILE: return "Zu viele offene Dateien";
    case ETXTBSY: return "Das Textprogramm ist noch in Benutzung";
    case EFBIG: return "Die Datei ist zu groß";
    case ENOSPC: return "Auf dem Gerät ist kein Speicherplatz mehr verfügbar";
    case ESPIPE: return "Unerlaubte Positionierung";
    case EROFS: return "Das Dateisystem ist nur lesbar";
    case EMLINK: return "Zu viele Links";
    case EPIPE: return "Datenübergabe unterbrochen (broken pipe)";
    case ENAMETOOLONG: return "Der Dateiname ist zu lang";
    case ENOTEMPTY: return "Das Verzeichnis ist nicht leer";
    case ELOOP: return "Zu viele Ebenen aus symbolischen Links";
    case EDQUOT: return "Der zugewiesene Plattenplatz (Quota) ist überschritten";
    case ESTALE: return "Veraltete Dateizugriffsnummer (file handle)";
    case ETIMEDOUT: return "Die Wartezeit für die Verbindung ist abgelaufen";
    case ECONNREFUSED: return "Verbindungsaufbau abgelehnt";
    case EHOSTUNREACH: return "Keine Route zum Zielrechner";
    case ENETUNREACH: return "Das Netzwerk ist nicht erreichbar";
    default: break;
  }
  return std::string(std::strerror(error)) + " (Fehler " + std::to_string(error) + ")";
}

}  // namespace nv
