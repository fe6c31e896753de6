# The system's own sources, compiled once into the plug-in's shared code.
set(QC_SOURCES
  processor/QuorvelCombProcessor.cpp
  processor/ParameterLayout.cpp
  engine/DspEngine.cpp
  engine/LfoShape.cpp
  state/VoicingText.cpp
  state/FactoryPresets.cpp
  state/PresetFileRules.cpp
)
