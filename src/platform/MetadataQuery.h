#pragma once

// Placeholder so that window models can be made and destroyed before the query service
// lands; the query service replaces this file.
class MetadataQuery {};
