/*
 * Registers a SQLite VFS whose file handles each carry the real file system's handle behind them.
 * SQLite calls Open, which fills both handles and attaches the method table; later calls on that
 * file pass through the table to the real methods. The functions that can fail ask the one active
 * instance for its fault on each call, so a new fault also reaches files already open. ReadOnly is
 * the exception, looked at only while a main database is being opened. Connections using this VFS
 * have to be closed before the instance goes, since SQLite keeps a pointer to the VFS inside it.
 */
#include "support/FaultyVfs.h"

#include <cstring>
#include <string_view>

namespace {

// The file callbacks receive only a sqlite3_file, which has no way back to the instance, so they
// find it here. This allows for one instance at a time.
FaultyVfs* active = nullptr;

struct FaultyFile {
  // Has to stay the first member: SQLite hands out a pointer to this base, and the casts back to
  // FaultyFile rely on both having the same address.
  sqlite3_file base;
  sqlite3_file* real;
  bool wal;
};

sqlite3_file* Real(sqlite3_file* file) {
  return reinterpret_cast<FaultyFile*>(file)->real;
}

// Without an instance the answer is None, so the file functions just forward.
FaultyVfs::Fault CurrentFault() {
  return active ? active->Current() : FaultyVfs::Fault::None;
}

// The real handle has no methods when its open left nothing to close. No memory is freed here,
// because SQLite allocated both handles as one block.
int Close(sqlite3_file* file) {
  sqlite3_file* real = Real(file);
  int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  if (CurrentFault() == FaultyVfs::Fault::ReadError) return SQLITE_IOERR_READ;
  return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (CurrentFault() == FaultyVfs::Fault::DiskFull) return SQLITE_FULL;
  // The hook runs after the disk-full check and before the real write. A write refused by the
  // fault therefore never triggers it, and a fault set inside the hook first affects the next
  // call.
  if (active && reinterpret_cast<FaultyFile*>(file)->wal) active->CallWalHook();
  return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (CurrentFault() == FaultyVfs::Fault::DiskFull) return SQLITE_FULL;
  return Real(file)->pMethods->xTruncate(Real(file), size);
}

int Sync(sqlite3_file* file, int flags) {
  return Real(file)->pMethods->xSync(Real(file), flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  return Real(file)->pMethods->xFileSize(Real(file), size);
}

// Refuses every lock level, shared ones included, so under Locked even a reader gets SQLITE_BUSY.
// Unlock has no such check, so locks already held can still be released.
int Lock(sqlite3_file* file, int level) {
  if (CurrentFault() == FaultyVfs::Fault::Locked) return SQLITE_BUSY;
  return Real(file)->pMethods->xLock(Real(file), level);
}

int Unlock(sqlite3_file* file, int level) {
  return Real(file)->pMethods->xUnlock(Real(file), level);
}

int CheckReservedLock(sqlite3_file* file, int* out) {
  return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
  return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}

int SectorSize(sqlite3_file* file) {
  return Real(file)->pMethods->xSectorSize(Real(file));
}

int DeviceCharacteristics(sqlite3_file* file) {
  return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  // Only a request that may grow the index needs disk space; with `extend` zero, the call just
  // maps what exists and is passed on.
  if (extend && CurrentFault() == FaultyVfs::Fault::DiskFull) return SQLITE_IOERR_SHMSIZE;
  return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, out);
}

// In WAL mode readers and writers coordinate through these locks, so failing Lock alone would not
// make such a database look busy.
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  if (CurrentFault() == FaultyVfs::Fault::Locked) return SQLITE_BUSY;
  return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}

void ShmBarrier(sqlite3_file* file) {
  Real(file)->pMethods->xShmBarrier(Real(file));
}

int ShmUnmap(sqlite3_file* file, int deleteFlag) {
  return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  // Mapped reads would bypass the read faults.
  *out = nullptr;
  (void)file;
  (void)offset;
  (void)amount;
  // Success with a null page tells SQLite that no mapping is available, and it falls back to
  // xRead, where the fault applies.
  return SQLITE_OK;
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

// Filled by position, so the order must match sqlite3_io_methods. Version 3 is what makes SQLite
// consider the shared-memory and fetch entries at the end.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

sqlite3_vfs* RealVfs(sqlite3_vfs* vfs) {
  return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* faulty = reinterpret_cast<FaultyFile*>(file);
  // The real handle starts right behind this struct, in the extra bytes that szOsFile reserves.
  faulty->real = reinterpret_cast<sqlite3_file*>(faulty + 1);
  // SQLite passes a null name for temporary files, which therefore never count as WAL.
  faulty->wal = name && std::string_view(name).ends_with("-wal");
  if ((flags & SQLITE_OPEN_MAIN_DB) && CurrentFault() == FaultyVfs::Fault::ReadOnly) {
    // CREATE has to go along with READWRITE, as SQLite allows it only in that combination. A
    // missing database then fails to open instead of being created.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  int rc = RealVfs(vfs)->xOpen(RealVfs(vfs), name, faulty->real, flags, outFlags);
  // The real file's methods are set even on some failures; ours must be set whenever they are.
  file->pMethods = faulty->real->pMethods ? &kMethods : nullptr;
  return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return RealVfs(vfs)->xDelete(RealVfs(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return RealVfs(vfs)->xAccess(RealVfs(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return RealVfs(vfs)->xFullPathname(RealVfs(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
  return RealVfs(vfs)->xDlOpen(RealVfs(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
  RealVfs(vfs)->xDlError(RealVfs(vfs), size, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return RealVfs(vfs)->xDlSym(RealVfs(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) {
  RealVfs(vfs)->xDlClose(RealVfs(vfs), handle);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return RealVfs(vfs)->xRandomness(RealVfs(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int micros) {
  return RealVfs(vfs)->xSleep(RealVfs(vfs), micros);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  return RealVfs(vfs)->xCurrentTime(RealVfs(vfs), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return RealVfs(vfs)->xGetLastError(RealVfs(vfs), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return RealVfs(vfs)->xCurrentTimeInt64(RealVfs(vfs), out);
}

}  // namespace

FaultyVfs::FaultyVfs() {
  // Must come before the registration below, or the default found would be this VFS and every call
  // would forward to itself.
  real_ = sqlite3_vfs_find(nullptr);
  vfs_.iVersion = 2;
  // SQLite allocates this many bytes per file: with a 24-byte FaultyFile and a real handle of 120,
  // it would be 144.
  vfs_.szOsFile = static_cast<int>(sizeof(FaultyFile)) + real_->szOsFile;
  vfs_.mxPathname = real_->mxPathname;
  vfs_.zName = "pulsegym-faulty";
  vfs_.pAppData = real_;
  vfs_.xOpen = Open;
  vfs_.xDelete = Delete;
  vfs_.xAccess = Access;
  vfs_.xFullPathname = FullPathname;
  vfs_.xDlOpen = DlOpen;
  vfs_.xDlError = DlError;
  vfs_.xDlSym = DlSym;
  vfs_.xDlClose = DlClose;
  vfs_.xRandomness = Randomness;
  vfs_.xSleep = Sleep;
  vfs_.xCurrentTime = CurrentTime;
  vfs_.xGetLastError = GetLastError;
  vfs_.xCurrentTimeInt64 = CurrentTimeInt64;
  sqlite3_vfs_register(&vfs_, 1);
  active = this;
}

FaultyVfs::~FaultyVfs() {
  sqlite3_vfs_unregister(&vfs_);
  // Registering the real VFS again makes it the default once more, rather than leaving that choice
  // to SQLite.
  sqlite3_vfs_register(real_, 1);
  active = nullptr;
}

FaultyVfs* FaultyVfs::Active() {
  return active;
}
