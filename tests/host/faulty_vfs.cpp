// The VFS forwards everything to the real default VFS; only the calls that change a file
// pass through FaultyVfs::Next first.
#include "faulty_vfs.h"

namespace {
// The real file lies right after this header, in the space SQLite gives the VFS per file.
struct ShimFile {
  // This has to stay the first member: SQLite knows the file only as an sqlite3_file*, and Real
  // and Owner cast that pointer back to ShimFile, which works because both start at the same
  // address.
  sqlite3_file base;
  // A file call gets no VFS argument, so each file carries the way back to the counters in
  // FaultyVfs::Next.
  FaultyVfs* owner;
  sqlite3_file* real;
};

// Usable only on a file that Open has filled in, since both pointers are set there.
sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }
const sqlite3_io_methods& RealMethods(sqlite3_file* file) { return *Real(file)->pMethods; }
FaultyVfs& Owner(sqlite3_file* file) { return *reinterpret_cast<ShimFile*>(file)->owner; }
// The constructor stores its own `this` in pAppData, so the C callbacks find their object without
// a global.
FaultyVfs& Owner(sqlite3_vfs* vfs) { return *static_cast<FaultyVfs*>(vfs->pAppData); }
sqlite3_vfs* RealVfs(sqlite3_vfs* vfs) { return Owner(vfs).Real(); }

// ---- Files ----

int Close(sqlite3_file* f) { return RealMethods(f).xClose(Real(f)); }
// Reads are not counted, so the number given to Arm depends only on the changes made, not on how
// often pages are read back.
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return RealMethods(f).xRead(Real(f), buffer, amount, offset);
}
// The fault is decided before the real file is touched: a failed write leaves its bytes as they
// were, never half written.
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  const int rc = Owner(f).Next();
  return rc != SQLITE_OK ? rc : RealMethods(f).xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  const int rc = Owner(f).Next();
  return rc != SQLITE_OK ? rc : RealMethods(f).xTruncate(Real(f), size);
}
// A sync that does not fail is not passed on: no test here loses power, the next open reads
// the same contents without it, and a loop of many sessions does not wait for the disk.
int Sync(sqlite3_file* f, int) { return Owner(f).Next(); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return RealMethods(f).xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) { return RealMethods(f).xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return RealMethods(f).xUnlock(Real(f), level); }
// Locks go through uncounted, so an armed fault never shows up as a locking error.
int CheckReservedLock(sqlite3_file* f, int* out) {
  return RealMethods(f).xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return RealMethods(f).xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return RealMethods(f).xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return RealMethods(f).xDeviceCharacteristics(Real(f));
}

// The write-ahead log's shared index is memory, not file writes: passed through uncounted.
// The default VFS of Unix has these methods (version 3); a file without them has no WAL.
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  // kFileMethods claims version 3 for every file, so SQLite may call this even when the real
  // file's table is older. Such a table ends before the xShm members, and the version must be
  // checked before one is read.
  if (RealMethods(f).iVersion < 2) return SQLITE_IOERR_SHMMAP;
  return RealMethods(f).xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  if (RealMethods(f).iVersion < 2) return SQLITE_IOERR_SHMLOCK;
  return RealMethods(f).xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  if (RealMethods(f).iVersion >= 2) RealMethods(f).xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  // ShmMap has refused such a file, so there is nothing to unmap and the close can go on.
  if (RealMethods(f).iVersion < 2) return SQLITE_OK;
  return RealMethods(f).xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  // A null page with SQLITE_OK means "not mapped"; SQLite then gets the page through xRead.
  if (RealMethods(f).iVersion < 3) {
    *out = nullptr;
    return SQLITE_OK;
  }
  return RealMethods(f).xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  if (RealMethods(f).iVersion < 3) return SQLITE_OK;
  return RealMethods(f).xUnfetch(Real(f), offset, page);
}

// One constant table serves every open file; what differs between files lies in ShimFile.
const sqlite3_io_methods kFileMethods = {
    .iVersion = 3,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = ShmMap,
    .xShmLock = ShmLock,
    .xShmBarrier = ShmBarrier,
    .xShmUnmap = ShmUnmap,
    .xFetch = Fetch,
    .xUnfetch = Unfetch,
};

// ---- The VFS ----

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  // SQLite has reserved szOsFile bytes here, enough for the header and the real file behind it, so
  // nothing is allocated and Close has nothing to free.
  auto* shim = reinterpret_cast<ShimFile*>(file);
  shim->owner = &Owner(vfs);
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  // The real VFS must be passed itself, not the wrapper, because its functions take their own data
  // from that argument. The same holds for every forwarded call below.
  const int rc = RealVfs(vfs)->xOpen(RealVfs(vfs), name, shim->real, flags, outFlags);
  // SQLite closes a file whose methods are set, even when its opening failed.
  shim->base.pMethods = shim->real->pMethods ? &kFileMethods : nullptr;
  return rc;
}
// A deletion is not counted, so removing a journal succeeds even while a fault is armed.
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
void DlClose(sqlite3_vfs* vfs, void* handle) { RealVfs(vfs)->xDlClose(RealVfs(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return RealVfs(vfs)->xRandomness(RealVfs(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
  return RealVfs(vfs)->xSleep(RealVfs(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  return RealVfs(vfs)->xCurrentTime(RealVfs(vfs), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return RealVfs(vfs)->xGetLastError(RealVfs(vfs), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  sqlite3_vfs* real = RealVfs(vfs);
  // The version is tested first because xCurrentTimeInt64 exists only from version 2 on, and even
  // then it may be null.
  if (real->iVersion >= 2 && real->xCurrentTimeInt64) return real->xCurrentTimeInt64(real, out);
  // xCurrentTime gives Julian days and the caller wants milliseconds, 86400000 to a day: 2440587.5
  // days, the start of 1970, becomes 210866760000000.
  double days = 0;
  const int rc = real->xCurrentTime(real, &days);
  *out = sqlite3_int64(days * 86400000.0);
  return rc;
}
}  // namespace

// The default is looked up once, here, before the new VFS is registered, and stays the target even
// if the default changes later.
FaultyVfs::FaultyVfs() : FReal(sqlite3_vfs_find(nullptr)) {
  // Version 2 is what xCurrentTimeInt64 needs; version 3 would also promise the system-call
  // methods, which are not provided.
  FVfs.iVersion = 2;
  // Room for both parts of a file: with a header of 24 bytes and a real file of 120, SQLite
  // reserves 144.
  FVfs.szOsFile = int(sizeof(ShimFile)) + FReal->szOsFile;
  FVfs.mxPathname = FReal->mxPathname;
  FVfs.zName = "pt_faulty";
  FVfs.pAppData = this;
  FVfs.xOpen = Open;
  FVfs.xDelete = Delete;
  FVfs.xAccess = Access;
  FVfs.xFullPathname = FullPathname;
  FVfs.xDlOpen = DlOpen;
  FVfs.xDlError = DlError;
  FVfs.xDlSym = DlSym;
  FVfs.xDlClose = DlClose;
  FVfs.xRandomness = Randomness;
  FVfs.xSleep = Sleep;
  FVfs.xCurrentTime = CurrentTime;
  FVfs.xGetLastError = GetLastError;
  FVfs.xCurrentTimeInt64 = CurrentTimeInt64;
  // SQLite keeps this pointer rather than a copy, so the object must stay where it is until it is
  // unregistered.
  sqlite3_vfs_register(&FVfs, 0);
}

// Databases opened through this VFS must be closed before this, as their files still point to the
// object.
FaultyVfs::~FaultyVfs() { sqlite3_vfs_unregister(&FVfs); }

void FaultyVfs::Arm(long at, int code, Mode mode) {
  // Disarmed first, so that a call arriving during the reset is not measured against the old
  // number.
  FArmedAt = 0;
  FCalls = 0;
  FFailed = 0;
  FCode = code;
  FMode = mode;
  // Set last: Next loads this before the mode and the code, so a call that sees the new number
  // finds the settings that belong to it.
  FArmedAt = at;
}

// Armed at 3, calls 1 and 2 pass and call 3 fails; call 4 passes again with Once and fails with
// FromThenOn. At 0 nothing fails, but the count still rises.
int FaultyVfs::Next() {
  // A single atomic increment gives each call its own number, even with several threads writing.
  const long n = ++FCalls;
  // Read once, so that all the comparisons below use the same number even if Disarm runs
  // meanwhile.
  const long at = FArmedAt;
  if (at == 0 || n < at || (n > at && FMode == Mode::Once)) return SQLITE_OK;
  ++FFailed;
  return FCode;
}

// The old default is read in the initializer, before the body replaces it; afterwards the lookup
// would return the new one. Registering a VFS a second time is allowed and here only moves the
// default.
DefaultVfsScope::DefaultVfsScope(sqlite3_vfs* vfs) : FPrevious(sqlite3_vfs_find(nullptr)) {
  sqlite3_vfs_register(vfs, 1);
}

// Scopes that overlap must end in reverse order, as each restores the default it found.
DefaultVfsScope::~DefaultVfsScope() { sqlite3_vfs_register(FPrevious, 1); }
