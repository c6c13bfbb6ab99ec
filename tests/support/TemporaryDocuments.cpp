/*
 * Swaps the documents directory for a temporary folder, restoring the earlier one on destruction.
 */
#include "TemporaryDocuments.h"

#include "platform/core/Paths.h"

TemporaryDocuments::TemporaryDocuments()
    : m_previous(Paths::setDocumentsDirectory(m_directory.path()))
{
}

TemporaryDocuments::~TemporaryDocuments()
{
    Paths::setDocumentsDirectory(m_previous);
}
