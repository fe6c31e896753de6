/*
 * Turns the system error number of a failed save into the outcome the editor reports, so that
 * errors meaning the same thing to the musician share one outcome.
 */
#include "state/SaveResult.h"

#include <cerrno>

namespace qc
{
SaveOutcome saveOutcomeForError (int error) noexcept
{
    switch (error)
    {
        case 0:
            return SaveOutcome::saved;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG:
            return SaveOutcome::diskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return SaveOutcome::readOnlyFolder;
        case ENAMETOOLONG:
            return SaveOutcome::nameTooLong;
        case EINVAL:
        case EILSEQ:
            return SaveOutcome::nameNotAllowed;
        case EISDIR:
            return SaveOutcome::folderInTheWay;
        default:
            return SaveOutcome::writeFailed;
    }
}
} // namespace qc
