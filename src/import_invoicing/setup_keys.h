#pragma once
// The settings the old product kept as columns of "Setup.DB" and "Setup2.DB",
// in the order they become rows of SETUP, with the new key where the name
// changed; and the fourteen document-number counters.
#include <cstddef>

namespace nv {

struct SetupEntry {
  enum Kind {
    Copy,         // the column's text under the new key
    QuantityBooking,  // "Setup.DB" only: upper case, "J" becomes "B"
    DunningLevels,    // the five MAHNPARA rows
    BankCodeCheck,    // BLZPruefLaenge as BLZStellen, then CheckBLZ
    AccountingOn,     // FibuAktiv "TE" when Bu_Aktiv is "J", else copied
  } kind;
  const char* oldKey;
  const char* newKey;  // nullptr: the old key
};

struct CounterEntry {
  const char* column;     // of "Setup.DB"
  const char* generator;  // GEN_...
};

extern const SetupEntry kSetupEntries[];
extern const size_t kSetupEntryCount;
extern const CounterEntry kCounters[14];

}  // namespace nv
