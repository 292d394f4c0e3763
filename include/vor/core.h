/// @file
/// vor_core: the whole exported interface of the library.
#pragma once

#include <vor/core/Export.h>

/// @namespace VOR
/// Everything vor_core exports: the library frame, logging, tracing, vector math, coordinate
/// spaces and regions. Operators on value types are free functions here.
/// @namespace VOR::Core
/// The library's life cycle and state, and the version query.
/// @namespace VOR::Core::Util
/// Small utilities of the library frame (the interval timer).
/// @namespace VOR::Logging
/// Logging channels, their streams and sinks, line prefixes and function traces.
/// @namespace VOR::Tracing
/// The trace manager: trace categories and their volumes.
/// @namespace VOR_private
/// Services meant only for the framework's own modules: the memory hook slots, aligned and
/// executable memory, the memory check.

// Library frame: state and life cycle, exceptions, memory services, system utilities.
#include <vor/core/ColorSpace.h>
#include <vor/core/CoreLibrary.h>
#include <vor/core/SimpleTimer.h>
#include <vor/core/SystemUtilities.h>
#include <vor/core/ThreadID.h>
#include <vor/core/Version.h>
#include <vor/core/exceptions/CPURuntimeException.h>
#include <vor/core/exceptions/Checks.h>
#include <vor/core/exceptions/ExceptionBase.h>
#include <vor/core/exceptions/InternalException.h>
#include <vor/core/exceptions/LogicalException.h>
#include <vor/core/exceptions/ParameterException.h>
#include <vor/core/exceptions/ResourceException.h>
#include <vor/core/exceptions/SharedException.h>
#include <vor/core/memory/VORAllocator.h>
#include <vor/core/memory/VORMemory.h>
#include <vor/core/memory/VORMemoryPrivate.h>
#include <vor/core/utility/SharedPtr.h>

// Logging and tracing.
#include <vor/core/logging/DebuggerStream.h>
#include <vor/core/logging/FunctionLogger.h>
#include <vor/core/logging/Log.h>
#include <vor/core/logging/LogManager.h>
#include <vor/core/logging/LogRecord.h>
#include <vor/core/logging/LogSink.h>
#include <vor/core/logging/LogStream.h>
#include <vor/core/logging/LoggingInserter.h>
#include <vor/core/tracing/TraceManager.h>

// Vector math.
#include <vor/core/math/Half.h>
#include <vor/core/math/HalfBatch.h>
#include <vor/core/math/SmallVector.h>
#include <vor/core/math/SquareMatrix.h>
#include <vor/core/math/VectorBatch.h>

// Coordinate spaces.
#include <vor/core/coordinate_space/CoordinateSpaceUtils.h>
#include <vor/core/coordinate_space/ExtentInImageSpace.h>
#include <vor/core/coordinate_space/ExtentInPixelSpace.h>
#include <vor/core/coordinate_space/ExtentInWorldSpace.h>
#include <vor/core/coordinate_space/InfiniteExtent.h>
#include <vor/core/coordinate_space/IntegerCuboid.h>
#include <vor/core/coordinate_space/IntegerRect.h>
#include <vor/core/coordinate_space/PositionExtentInImageSpace.h>
#include <vor/core/coordinate_space/PositionExtentInPixelSpace.h>
#include <vor/core/coordinate_space/PositionExtentInWorldSpace.h>

// Regions.
#include <vor/core/math/region_2d/BoundingRect.h>
#include <vor/core/math/region_2d/BoundingRegion.h>
#include <vor/core/math/region_2d/BoundingRegionBase.h>
