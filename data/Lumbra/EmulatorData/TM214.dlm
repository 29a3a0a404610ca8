[_MemoryROM]
DefaultFile=INIT\Qelvo2ROMInit.mem
